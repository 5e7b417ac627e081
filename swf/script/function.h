#pragma once

// Functions: native ones (C++ with a fixed signature) and those a script defines with
// DefineFunction or DefineFunction2, which keep the bytes of their action block alive, the
// scope chain and constant pool in force where they were defined, and the timeline they
// belong to.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "swf/script/object.h"

namespace swf::script {

class Function;

// The arguments of a call as a native function sees them. `args` stay valid (and reachable)
// for the whole call.
struct CallArgs {
    Value thisValue;
    std::span<const Value> args;
    Function* callee = nullptr;
    bool construct = false;  // called by new

    std::size_t count() const { return args.size(); }
    Value operator[](std::size_t i) const { return i < args.size() ? args[i] : Value(); }
    Object* thisObject() const { return thisValue.objectOrNull(); }
};

using NativeFn = Value (*)(Vm&, const CallArgs&);

// Bytes of one action block and what keeps them alive.
struct CodeBlock {
    std::shared_ptr<const void> owner;
    std::span<const std::uint8_t> bytes;
    int swfVersion = 0;
};

// DefineFunction2 flags.
enum FunctionFlag : std::uint16_t {
    kPreloadThis = 0x0001,
    kSuppressThis = 0x0002,
    kPreloadArguments = 0x0004,
    kSuppressArguments = 0x0008,
    kPreloadSuper = 0x0010,
    kSuppressSuper = 0x0020,
    kPreloadRoot = 0x0040,
    kPreloadParent = 0x0080,
    kPreloadGlobal = 0x0100,
};

class Function : public Object {
  public:
    Function(Object* proto, NativeFn nativeFn, String* name)
        : Object(proto, ObjectClass::Function), native_(nativeFn), name_(name) {}

    bool isNative() const { return native_ != nullptr; }
    NativeFn native() const { return native_; }
    String* name() const { return name_; }
    // A value a native function keeps for itself (the name a placeholder answers to...).
    Value data;

    // Script functions.
    struct Parameter {
        std::uint8_t reg = 0;  // 0: a named local
        String* name = nullptr;
    };
    std::shared_ptr<const CodeBlock> code;
    std::size_t begin = 0, end = 0;  // body within code->bytes
    std::vector<Parameter> params;
    std::uint16_t flags = 0;
    std::uint8_t registerCount = 0;
    bool isFunction2 = false;
    Scope* scope = nullptr;
    ConstantPool* pool = nullptr;
    Object* target = nullptr;  // the timeline the function was defined on

    std::string_view typeName() const override { return "function"; }
    void trace(Tracer& t) override {
        Object::trace(t);
        t.mark(name_);
        t.mark(data);
        for (const Parameter& p : params) t.mark(p.name);
        t.mark(scope);
        t.mark(pool);
        t.mark(target);
    }
    std::size_t extraBytes() const override {
        return Object::extraBytes() + params.capacity() * sizeof(Parameter);
    }

  private:
    NativeFn native_;
    String* name_;
};

}  // namespace swf::script
