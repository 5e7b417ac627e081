#include "swf/script/builtins.h"

#include "swf/script/filter_values.h"

namespace swf::script {

NativeClass::NativeClass(Vm& vm, std::string_view name, NativeFn constructorFn, Object* prototype,
                         Object* parent)
    : vm_(vm) {
    ctor_ = vm.newNative(constructorFn, name.substr(name.rfind('.') + 1));
    proto_ = prototype ? prototype : vm.newObject(parent);
    vm.defineOwn(ctor_, vm.names().prototype, Value::object(proto_), kDontEnum | kDontDelete);
    vm.defineOwn(proto_, vm.names().constructor, Value::object(ctor_), kDontEnum);
    std::string_view last;
    Object* package = packageFor(vm, name, last);
    vm.defineOwn(package, vm.intern(last), Value::object(ctor_), kDontEnum);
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

NativeClass& NativeClass::property(std::string_view name, NativeFn getter, NativeFn setter) {
    defineAccessor(vm_, proto_, name, getter, setter);
    return *this;
}

void defineAccessor(Vm& vm, Object* on, std::string_view name, NativeFn getter, NativeFn setter) {
    const Value get = Value::object(vm.newNative(getter, name));
    Vm::Rooted keep(vm, get);
    const Value set = setter ? Value::object(vm.newNative(setter, name)) : Value::null();
    Vm::Rooted keepSet(vm, set);
    auto* pair = vm.make<AccessorPair>(get, set);
    vm.defineOwn(on, vm.intern(name), Value::object(pair), kAccessor | kDontEnum);
}

Object* packageFor(Vm& vm, std::string_view path, std::string_view& last) {
    Object* at = vm.global();
    std::size_t start = 0;
    for (std::size_t dot = path.find('.'); dot != std::string_view::npos;
         dot = path.find('.', start)) {
        String* name = vm.intern(path.substr(start, dot - start));
        Value next = vm.getMember(Value::object(at), name);
        if (!next.isObject()) {
            next = Value::object(vm.newObject());
            vm.defineOwn(at, name, next, kDontEnum);
        }
        at = next.asObject();
        start = dot + 1;
    }
    last = path.substr(start);
    return at;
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
    installMouse(vm);
    installSound(vm);
    installKey(vm);
    installSelection(vm);
    installContextMenu(vm);
    installColor(vm);
    installTextField(vm);
    installTextFormat(vm);
    installSystem(vm);
    installGeomPoint(vm);
    installGeomRectangle(vm);
    installGeomMatrix(vm);
    installGeomColorTransform(vm);
    installGeomTransform(vm);
    installFilters(vm);
    installBitmapData(vm);
}

}  // namespace swf::script
