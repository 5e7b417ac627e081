#pragma once

// One running action block or function call, as the interpreter keeps it. Frames live on the
// C++ stack and are linked from the machine so that the collector sees what they hold.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "swf/script/function.h"
#include "swf/script/object.h"

namespace swf::script {

struct Frame {
    Frame() = default;
    // A script function's call, its registers and arguments in place. Each field is set once
    // here: a frame filled field by field after a default start is cleared as a whole first.
    Frame(Frame* callerFrame, Function* fn, const Value& self, Object* homeObject, Value* regs,
          std::size_t count, std::span<const Value> arguments, std::size_t base)
        : caller(callerFrame),
          codeRef(&fn->code),
          code(fn->code.get()),
          begin(fn->begin),
          end(fn->end),
          version(fn->code->swfVersion),
          thisValue(self),
          callee(fn),
          home(homeObject),
          target(fn->target),
          baseTarget(fn->target),
          scope(fn->scope),
          pool(fn->pool),
          registers(regs),
          registerCount(count),
          stackBase(base),
          args(arguments) {}

    Frame* caller = nullptr;
    const std::shared_ptr<const CodeBlock>* codeRef = nullptr;  // for functions defined here
    const CodeBlock* code = nullptr;
    std::size_t begin = 0, end = 0;  // what a branch may reach
    int version = 0;

    Value thisValue;
    Function* callee = nullptr;    // null for a frame script
    Object* home = nullptr;        // where the running method was found (for super)
    Object* target = nullptr;      // the timeline SWF 4 actions act on (SetTarget changes it)
    Object* baseTarget = nullptr;  // the timeline the block belongs to
    Scope* scope = nullptr;        // the chain below the with blocks and activation
    Scope* withs = nullptr;        // with blocks in force, innermost first
    Object* activation = nullptr;  // a function's locals
    Object* argumentsObject = nullptr;
    Object* superObject = nullptr;
    ConstantPool* pool = nullptr;
    Value* registers = nullptr;
    std::size_t registerCount = 0;
    std::size_t stackBase = 0;    // popping below it gives undefined
    std::span<const Value> args;  // the call's arguments (for `arguments`)
    Value result;
    int nesting = 0;  // with and try blocks entered

    void trace(Tracer& t) const {
        t.mark(thisValue);
        t.mark(callee);
        t.mark(home);
        t.mark(target);
        t.mark(baseTarget);
        t.mark(scope);
        t.mark(withs);
        t.mark(activation);
        t.mark(argumentsObject);
        t.mark(superObject);
        t.mark(pool);
        for (std::size_t i = 0; i < registerCount; ++i) t.mark(registers[i]);
        t.markAll(args);
        t.mark(result);
    }
};

}  // namespace swf::script
