// AsBroadcaster: initialize(o) gives an object a _listeners array and addListener,
// removeListener and broadcastMessage.

#include "swf/script/builtins.h"
#include "swf/script/native_args.h"

namespace swf::script {

namespace {

ArrayObject* listeners(Vm& vm, const Value& self) {
    return asArray(vm.getMember(self, vm.intern("_listeners")));
}

Value addListener(Vm& vm, const CallArgs& a) {
    ArrayObject* list = listeners(vm, a.thisValue);
    if (!list) return Value::boolean(false);
    std::vector<Value> all = list->toVector(vm);
    std::erase_if(all, [&](const Value& v) { return vm.strictEquals(v, a[0]); });
    all.push_back(a[0]);
    list->assign(vm, std::move(all));
    return Value::boolean(true);
}

Value removeListener(Vm& vm, const CallArgs& a) {
    ArrayObject* list = listeners(vm, a.thisValue);
    if (!list) return Value::boolean(false);
    std::vector<Value> all = list->toVector(vm);
    const auto before = all.size();
    std::erase_if(all, [&](const Value& v) { return vm.strictEquals(v, a[0]); });
    list->assign(vm, std::move(all));
    return Value::boolean(all.size() != before);
}

}  // namespace

// Calls name(args...) on every listener, in the order they were added; true if there were any.
Value broadcastMessage(Vm& vm, const CallArgs& a) {
    ArrayObject* list = listeners(vm, a.thisValue);
    if (!list || a.count() == 0) return Value();
    ArrayObject* copy = vm.newArray(list->toVector(vm));
    Vm::Rooted keep(vm, Value::object(copy));
    String* name = vm.intern(vm.toString(a[0]));
    const std::span<const Value> rest = a.args.subspan(1);
    for (std::size_t i = 0; i < copy->denseSize(); ++i) {
        const Value listener = copy->dense()[i];
        const Value fn = vm.getMember(listener, name);
        Vm::Rooted keepFn(vm, fn);
        vm.call(fn, listener, rest);
    }
    return Value::boolean(copy->denseSize() > 0);
}

void initializeBroadcaster(Vm& vm, Object* target) {
    defineMethod(vm, target, "addListener", addListener, 1);
    defineMethod(vm, target, "removeListener", removeListener, 1);
    defineMethod(vm, target, "broadcastMessage", broadcastMessage, 1);
    defineValue(vm, target, "_listeners", Value::object(vm.newArray()));
}

namespace {

Value initialize(Vm& vm, const CallArgs& a) {
    if (Object* o = a[0].objectOrNull()) initializeBroadcaster(vm, o);
    return Value();
}

Value broadcasterConstructor(Vm&, const CallArgs& a) {
    return a.thisValue;
}

}  // namespace

void installBroadcaster(Vm& vm) {
    NativeClass c(vm, "AsBroadcaster", broadcasterConstructor);
    c.staticMethod("initialize", initialize, 1);
    // The name is matched as written from SWF 7 on; both spellings reach it.
    if (vm.caseSensitive()) {
        defineValue(vm, vm.global(), "ASBroadcaster", Value::object(c.constructor()));
    }
}

}  // namespace swf::script
