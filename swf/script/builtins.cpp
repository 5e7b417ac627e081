#include "swf/script/builtins.h"

namespace swf::script {

NativeClass::NativeClass(Vm& vm, std::string_view name, NativeFn constructorFn, Object* prototype,
                         Object* parent)
    : vm_(vm) {
    ctor_ = vm.newNative(constructorFn, name);
    proto_ = prototype ? prototype : vm.newObject(parent);
    vm.defineOwn(ctor_, vm.names().prototype, Value::object(proto_), kDontEnum | kDontDelete);
    vm.defineOwn(proto_, vm.names().constructor, Value::object(ctor_), kDontEnum);
    vm.defineOwn(vm.global(), vm.intern(name), Value::object(ctor_), kDontEnum);
}

NativeClass& NativeClass::method(std::string_view name, NativeFn fn, int length) {
    defineMethod(vm_, proto_, name, fn, length);
    return *this;
}

NativeClass& NativeClass::staticMethod(std::string_view name, NativeFn fn, int length) {
    defineMethod(vm_, ctor_, name, fn, length);
    return *this;
}

NativeClass& NativeClass::staticValue(std::string_view name, const Value& v, std::uint8_t flags) {
    vm_.defineOwn(ctor_, vm_.intern(name), v, flags);
    return *this;
}

Function* defineMethod(Vm& vm, Object* on, std::string_view name, NativeFn fn, int length) {
    Function* f = vm.newNative(fn, name, length);
    vm.defineOwn(on, vm.intern(name), Value::object(f), kDontEnum);
    return f;
}

void defineValue(Vm& vm, Object* on, std::string_view name, const Value& v, std::uint8_t flags) {
    vm.defineOwn(on, vm.intern(name), v, flags);
}

void installBuiltins(Vm& vm) {
    installObject(vm);
    installFunction(vm);
    installArray(vm);
    installString(vm);
    installNumber(vm);
    installBoolean(vm);
    installMath(vm);
    installDate(vm);
    installError(vm);
    installBroadcaster(vm);
    installGlobalFunctions(vm);
    installTimers(vm);
    installPlaceholders(vm);
    installMovieClip(vm);
    installSound(vm);
}

}  // namespace swf::script
