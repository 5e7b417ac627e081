// Function: call and apply.

#include "swf/script/builtins.h"
#include "swf/script/native_args.h"

namespace swf::script {

namespace {

Value functionConstructor(Vm& vm, const CallArgs& a) {
    // Scripts cannot compile source at run time; Function() makes a plain object.
    (void)a;
    return Value::object(vm.newObject());
}

// `this` for call and apply: undefined and null stand for no object.
Value thisArgument(const Value& v) {
    return v.isNullish() ? Value() : v;
}

Value call(Vm& vm, const CallArgs& a) {
    const Value self = thisArgument(a[0]);
    const std::span<const Value> rest =
        a.count() > 1 ? a.args.subspan(1) : std::span<const Value>();
    return vm.call(a.thisValue, self, rest);
}

Value apply(Vm& vm, const CallArgs& a) {
    const Value self = thisArgument(a[0]);
    ArrayObject* list = asArray(a[1]);
    if (!list) return vm.call(a.thisValue, self, {});
    // The elements are copied into an array of our own, kept reachable during the call.
    ArrayObject* copy = vm.newArray(list->toVector(vm));
    Vm::Rooted keep(vm, Value::object(copy));
    return vm.call(a.thisValue, self, copy->dense());
}

}  // namespace

void installFunction(Vm& vm) {
    NativeClass c(vm, "Function", functionConstructor, vm.prototypes().function);
    c.method("call", call, 1).method("apply", apply, 2);
}

}  // namespace swf::script
