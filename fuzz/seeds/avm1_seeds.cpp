#include "fuzz/seeds/avm1_seeds.h"

#include "avm1_assembler.h"

namespace swf::fuzzing {

namespace {

using swf::testing::assemble;
using swf::testing::Bytes;

// A fuzzer input: the version byte and the blocks, each with its length.
Bytes input(int version, const std::vector<std::string>& sources) {
    Bytes out{static_cast<std::uint8_t>(version - 5)};
    for (const std::string& source : sources) {
        Bytes code = assemble(source);
        code.push_back(0);
        out.push_back(static_cast<std::uint8_t>(code.size() & 0xff));
        out.push_back(static_cast<std::uint8_t>(code.size() >> 8));
        out.insert(out.end(), code.begin(), code.end());
    }
    return out;
}

const char* kClosures = R"(
    function make(n) {
      function () {
        push "n", "n"
        getVariable
        increment
        setVariable
        push "n"
        getVariable
        return
      }
      return
    }
    push "c", 5, 1, "make"
    callFunction
    setVariable
    push 0, "c"
    callFunction
    trace
)";

const char* kClasses = R"(
    function2 A(r:2=x) regs=3 preloadThis {
      push r:1, "x", r:2
      setMember
    }
    function2 B(r:3=x) regs=4 preloadThis preloadSuper {
      push r:3, 1, r:2, undefined
      callMethod
      pop
    }
    push "B"
    getVariable
    push "A"
    getVariable
    extends
    push "b", 7, 1, "B"
    newObject
    setVariable
    push "b"
    getVariable
    push "x"
    getMember
    trace
)";

const char* kExceptions = R"(
    try {
      push "e", 1, "Error"
      newObject
      throw
    } catch e {
      push "e"
      getVariable
      trace
    } finally {
      push "f"
      trace
    }
)";

const char* kArrays = R"(
    push "list"
    push 3, 1, 2, "b", 4
    initarray
    setVariable
    push 16, 1, "list"
    getVariable
    push "sort"
    callMethod
    trace
    push ",", 1, "x,y,z"
    push "split"
    callMethod
    pop
)";

const char* kClips = R"(
    push 0, 10, "made", "clip", 3, "_root"
    getVariable
    push "attachMovie"
    callMethod
    storeRegister 1
    pop
    push r:1, "_x", 50
    setMember
    push 20, 1, r:1
    push "swapDepths"
    callMethod
    pop
    push "a"
    getVariable
    push "onEnterFrame"
    function () {
      push "this"
      getVariable
      push "_rotation", 5
      setMember
    }
    setMember
    settarget "a"
    stop
    settarget ""
    push "/a:v", 1
    setVariable
)";

const char* kTimers = R"(
    push 10
    function () {
      push "tick"
      trace
    }
    push 2, "setInterval"
    callFunction
    pop
)";

const char* kSwf4 = R"(
    push "s", "Hello"
    setVariable
    push "s"
    getVariable
    push 2, 3
    stringextract
    trace
    push "/a", 0, 30
    setProperty
    push "/a", "copy", 5
    clonesprite
    push "copy"
    removesprite
    push 1
    gotoFrame2 play
)";

const char* kLoop = R"(
    push "i", 0
    setVariable
    loop:
    push "i", "i"
    getVariable
    increment
    setVariable
    push "i"
    getVariable
    push 1000
    less2
    if loop
)";

// The function body block: its arguments, its this (the main timeline), a handler's ticks.
const char* kFunctionBody = R"(
    push "arguments"
    getVariable
    push "length"
    getMember
    trace
    push "this"
    getVariable
    push "_x"
    push "this"
    getVariable
    push "_x"
    getMember
    increment
    setMember
    push "body"
    trace
)";

}  // namespace

std::vector<std::pair<std::string, Bytes>> avm1SeedInputs() {
    return {
        {"closures", input(7, {kClosures, "", "", "", "", ""})},
        {"classes", input(7, {kClasses, kExceptions})},
        {"arrays-v6", input(6, {kArrays, kLoop})},
        {"clips", input(8, {kClips, "nextframe", "push \"in\"\ntrace", "push \"event\"\ntrace",
                            "push \"init\"\ntrace", kTimers})},
        {"swf4", input(5, {kSwf4})},
        {"function", input(7, {"", "", "", "", "", "", kFunctionBody})},
    };
}

}  // namespace swf::fuzzing
