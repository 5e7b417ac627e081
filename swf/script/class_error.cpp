// Error: message and name, toString giving the message.

#include "swf/script/builtins.h"

namespace swf::script {

namespace {

Value errorConstructor(Vm& vm, const CallArgs& a) {
    Object* self = a.construct ? a.thisObject() : nullptr;
    if (!self) self = vm.newObject(vm.prototypes().error);
    if (a.count() > 0 && !a[0].isUndefined()) vm.setMember(self, vm.names().message, a[0]);
    return Value::object(self);
}

Value toStringMethod(Vm& vm, const CallArgs& a) {
    return Value::string(vm.toString(vm.getMember(a.thisValue, vm.names().message)));
}

}  // namespace

void installError(Vm& vm) {
    vm.prototypes().error = vm.newObject();
    NativeClass c(vm, "Error", errorConstructor, vm.prototypes().error);
    c.method("toString", toStringMethod);
    defineValue(vm, c.prototype(), "message", Value::string(vm.intern("Error")));
    defineValue(vm, c.prototype(), "name", Value::string(vm.intern("Error")));
}

}  // namespace swf::script
