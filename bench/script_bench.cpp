// The script machine's speed: a loop of arithmetic, array and property access, and a loop of
// method calls, each run a million times as a Flash 8 compiler writes them (locals in
// registers, names in the constant pool). The counter is nanoseconds per loop iteration;
// bench/script_loops.py runs the same loops in CPython for comparison (the goal: faster).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "avm1_assembler.h"
#include "swf/format/movie.h"
#include "swf/script/vm.h"
#include "timeline_tags.h"

namespace {

using namespace swf::testing;

constexpr int kLoops = 1'000'000;

// sum = sum + i * 2 % 7; arr[i % 10] = arr[i % 10] + 1; o.x = o.x + 1
const char* kArithmetic = R"(
    constants "x", "run", "total"
    function2 run() regs=5 {
      push 0
      storeRegister 1
      pop
      push 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10
      initarray
      storeRegister 2
      pop
      push c:0, 0, 1
      initobject
      storeRegister 3
      pop
      push 0
      storeRegister 4
      pop
      loop:
      push r:4, 1000000
      less2
      not
      if done
      push r:1, r:4, 2
      multiply
      push 7
      modulo
      add2
      storeRegister 1
      pop
      push r:2, r:4, 10
      modulo
      push r:2, r:4, 10
      modulo
      getMember
      increment
      setMember
      push r:3, c:0, r:3, c:0
      getMember
      increment
      setMember
      push r:4
      increment
      storeRegister 4
      pop
      jump loop
      done:
      push r:1
      return
    }
    push c:2, 0, c:1
    callFunction
    setVariable
)";

// p.add(i) on an object whose class defines add(n) { this.v = this.v + n; return this.v; }
const char* kMethodCalls = R"(
    constants "P", "prototype", "add", "v", "run", "total"
    function2 P() regs=2 preloadThis {
      push r:1, c:3, 0
      setMember
    }
    push c:0
    getVariable
    push c:1
    getMember
    push c:2
    function2 (r:2=n) regs=3 preloadThis {
      push r:1, c:3, r:1, c:3
      getMember
      push r:2
      add2
      setMember
      push r:1, c:3
      getMember
      return
    }
    setMember
    function2 run() regs=3 {
      push 0, c:0
      newObject
      storeRegister 1
      pop
      push 0
      storeRegister 2
      pop
      loop:
      push r:2, 1000000
      less2
      not
      if done
      push r:2, 1, r:1, c:2
      callMethod
      pop
      push r:2
      increment
      storeRegister 2
      pop
      jump loop
      done:
      push r:1, c:3
      getMember
      return
    }
    push c:5, 0, c:4
    callFunction
    setVariable
)";

class QuietHost : public swf::script::ScriptHost {};

void runLoop(benchmark::State& state, const char* source) {
    MovieBuilder builder;
    builder.version(8);
    addFrame(builder, {actionTag(assemble(source))});
    auto movie = std::make_shared<const swf::Movie>(swf::parseMovie(builder.build()));
    const auto& action = std::get<swf::DoAction>(movie->timeline.frames.at(0).tags.at(0));
    auto code = std::make_shared<swf::script::CodeBlock>();
    code->owner = movie;
    code->bytes = action.actions;
    code->swfVersion = 8;
    QuietHost host;
    swf::script::Vm vm(swf::script::Settings{}, host);
    swf::script::Object* timeline = vm.newObject();
    vm.addRoot(timeline);
    for (auto _ : state) {
        vm.runActions(code, timeline);
        benchmark::DoNotOptimize(vm.getMember(swf::script::Value::object(timeline), "total"));
    }
    if (vm.getMember(swf::script::Value::object(timeline), "total").isUndefined()) {
        state.SkipWithError("the loop did not finish");
    }
    state.counters["ns_per_iteration"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kLoops,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ScriptArithmeticArrayPropertyLoop(benchmark::State& state) {
    runLoop(state, kArithmetic);
}
BENCHMARK(BM_ScriptArithmeticArrayPropertyLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ScriptMethodCallLoop(benchmark::State& state) {
    runLoop(state, kMethodCalls);
}
BENCHMARK(BM_ScriptMethodCallLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
