// LoadVars: name/value pairs sent and loaded as URL-encoded text.

#include "swf/loading/script_classes.h"
#include "swf/script/builtins.h"
#include "swf/script/native_args.h"

namespace swf::loading {

using script::CallArgs;
using script::Object;
using script::Value;
using script::Vm;

namespace {

std::string bodyOf(Vm& vm, Object* self) {
    return self ? encodeUrlVariables(variablesOf(vm, self)) : std::string();
}

Value constructor(Vm& vm, const CallArgs& a) {
    if (a.construct) return a.thisValue;
    return vm.construct(vm.getMember(Value::object(vm.global()), "LoadVars"), a.args);
}

Value load(Vm& vm, const CallArgs& a) {
    return loadInto(vm, a.thisObject(), script::stringArg(vm, a, 0));
}

Value send(Vm& vm, const CallArgs& a) {
    return sendTo(vm, a.thisObject(), a, bodyOf(vm, a.thisObject()));
}

Value sendAndLoad(Vm& vm, const CallArgs& a) {
    return sendAndLoadInto(vm, a.thisObject(), a, bodyOf(vm, a.thisObject()));
}

Value decode(Vm& vm, const CallArgs& a) {
    Object* self = a.thisObject();
    if (!self) return Value();
    for (const auto& [name, value] : decodeUrlVariables(script::stringArg(vm, a, 0)))
        vm.setMember(self, vm.intern(script::loadedValue(vm, name)),
                     Value::string(vm.newString(script::loadedValue(vm, value))));
    return Value();
}

Value toString(Vm& vm, const CallArgs& a) {
    return Value::string(vm.newString(bodyOf(vm, a.thisObject())));
}

// What a load's ending does unless the movie replaces onData.
Value onData(Vm& vm, const CallArgs& a) {
    Object* self = a.thisObject();
    if (!self) return Value();
    const bool ok = !a[0].isUndefined();
    if (ok) {
        const Value src = a[0];
        vm.callMethod(self, "decode", std::span<const Value>(&src, 1));
    }
    vm.setMember(self, vm.intern("loaded"), Value::boolean(ok));
    const Value result = Value::boolean(ok);
    vm.callMethod(self, "onLoad", std::span<const Value>(&result, 1));
    return Value();
}

Value nothing(Vm&, const CallArgs&) {
    return Value();
}

}  // namespace

void installLoadVars(Vm& vm) {
    script::NativeClass loadVars(vm, "LoadVars", constructor);
    loadVars.method("load", load, 1)
        .method("send", send, 3)
        .method("sendAndLoad", sendAndLoad, 3)
        .method("decode", decode, 1)
        .method("toString", toString)
        .method("onData", onData, 1)
        .method("onLoad", nothing, 1)
        .method("addRequestHeader", addRequestHeader, 2)
        .method("getBytesLoaded", bytesLoaded)
        .method("getBytesTotal", bytesTotal);
    setHidden(vm, loadVars.prototype(), "contentType",
              Value::string(vm.newString("application/x-www-form-urlencoded")));
}

}  // namespace swf::loading
