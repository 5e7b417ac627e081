// Object: the root of every prototype chain; addProperty, watch, registerClass and the
// property flags of ASSetPropFlags.

#include <sstream>

#include "swf/script/builtins.h"
#include "swf/script/native_args.h"

namespace swf::script {

namespace {

Value objectConstructor(Vm& vm, const CallArgs& a) {
    if (a.count() > 0 && !a[0].isNullish()) return Value::object(vm.toObject(a[0]));
    if (a.construct) return a.thisValue;
    return Value::object(vm.newObject());
}

Value toStringMethod(Vm& vm, const CallArgs& a) {
    Object* o = a.thisObject();
    if (o && o->objectClass() == ObjectClass::Function)
        return Value::string(vm.intern("[type Function]"));
    return Value::string(vm.intern("[object Object]"));
}

Value valueOfMethod(Vm&, const CallArgs& a) {
    return a.thisValue;
}

Value hasOwnProperty(Vm& vm, const CallArgs& a) {
    Object* o = a.thisObject();
    if (!o || a.count() == 0) return Value::boolean(false);
    return Value::boolean(vm.hasOwnProperty(o, vm.intern(vm.toString(a[0]))));
}

Value isPropertyEnumerable(Vm& vm, const CallArgs& a) {
    Object* o = a.thisObject();
    if (!o || a.count() == 0) return Value::boolean(false);
    String* k = vm.keyOf(vm.intern(vm.toString(a[0])));
    if (const Property* p = o->properties().find(k)) return Value::boolean(!(p->flags & kDontEnum));
    Value ignored;
    return Value::boolean(o->hasSpecial() && o->getSpecial(vm, k, ignored));
}

Value isPrototypeOf(Vm&, const CallArgs& a) {
    Object* self = a.thisObject();
    Object* o = a[0].objectOrNull();
    if (!self || !o) return Value::boolean(false);
    int depth = 0;
    for (Object* p = o->proto(); p && depth < 256; p = p->proto(), ++depth) {
        if (p == self) return Value::boolean(true);
    }
    return Value::boolean(false);
}

Value addProperty(Vm& vm, const CallArgs& a) {
    Object* o = a.thisObject();
    if (!o || a.count() < 3) return Value::boolean(false);
    String* name = vm.toString(a[0]);
    if (name->empty() || !asFunctionValue(a[1])) return Value::boolean(false);
    if (!a[2].isNull() && !asFunctionValue(a[2])) return Value::boolean(false);
    auto* pair = vm.make<AccessorPair>(a[1], a[2]);
    String* k = vm.keyOf(vm.intern(name));
    if (Property* p = o->properties().find(k)) {
        p->value = Value::object(pair);
        p->flags = static_cast<std::uint8_t>(p->flags | kAccessor);
    } else {
        vm.defineOwn(o, vm.intern(name), Value::object(pair), kAccessor);
    }
    return Value::boolean(true);
}

Value watch(Vm& vm, const CallArgs& a) {
    Object* o = a.thisObject();
    if (!o || a.count() < 2 || !asFunctionValue(a[1])) return Value::boolean(false);
    String* k = vm.keyOf(vm.intern(vm.toString(a[0])));
    auto& list = o->ensureWatches();
    for (auto& w : list) {
        if (w.key == k) {
            w.callback = a[1];
            w.userData = a[2];
            return Value::boolean(true);
        }
    }
    list.push_back(Object::Watch{k, a[1], a[2]});
    return Value::boolean(true);
}

Value unwatch(Vm& vm, const CallArgs& a) {
    Object* o = a.thisObject();
    if (!o || !o->watches() || a.count() < 1) return Value::boolean(false);
    String* k = vm.keyOf(vm.intern(vm.toString(a[0])));
    auto& list = *o->watches();
    const auto before = list.size();
    std::erase_if(list, [k](const Object::Watch& w) { return w.key == k; });
    return Value::boolean(list.size() != before);
}

Value registerClass(Vm& vm, const CallArgs& a) {
    if (a.count() < 2) return Value::boolean(false);
    String* name = vm.intern(vm.toString(a[0]));
    if (a[1].isNull()) {
        vm.deleteMember(vm.registry(), name);
    } else if (asFunctionValue(a[1])) {
        vm.defineOwn(vm.registry(), name, a[1]);
    } else {
        return Value::boolean(false);
    }
    return Value::boolean(true);
}

}  // namespace

// ASSetPropFlags(object, names, set, clear): names null for all, a comma-separated string or
// an array of names.
Value setPropFlags(Vm& vm, const CallArgs& a) {
    Object* o = a[0].objectOrNull();
    if (!o) return Value();
    const auto set = static_cast<std::uint8_t>(toInt32(numberArg(vm, a, 2, 0)) & 7);
    const auto clear = static_cast<std::uint8_t>(toInt32(numberArg(vm, a, 3, 0)) & 7);
    auto apply = [&](Property& p) {
        p.flags = static_cast<std::uint8_t>(((p.flags & ~clear) | set) | (p.flags & kAccessor));
    };
    if (a[1].isNull()) {
        for (Property& p : o->properties().items()) apply(p);
        return Value();
    }
    std::vector<String*> names;
    if (ArrayObject* list = asArray(a[1])) {
        for (const Value& v : list->toVector(vm)) names.push_back(vm.toString(v));
    } else {
        std::string all = vm.toStdString(a[1]);
        std::stringstream in(all);
        std::string part;
        while (std::getline(in, part, ',')) names.push_back(vm.intern(part));
    }
    for (String* n : names) {
        if (Property* p = o->properties().find(vm.keyOf(vm.intern(n)))) apply(*p);
    }
    return Value();
}

void installObject(Vm& vm) {
    NativeClass c(vm, "Object", objectConstructor, vm.prototypes().object);
    c.method("toString", toStringMethod)
        .method("toLocaleString", toStringMethod)
        .method("valueOf", valueOfMethod)
        .method("hasOwnProperty", hasOwnProperty, 1)
        .method("isPropertyEnumerable", isPropertyEnumerable, 1)
        .method("isPrototypeOf", isPrototypeOf, 1)
        .method("addProperty", addProperty, 3)
        .method("watch", watch, 2)
        .method("unwatch", unwatch, 1)
        .staticMethod("registerClass", registerClass, 2);
    defineMethod(vm, vm.global(), "ASSetPropFlags", setPropFlags, 4);
}

}  // namespace swf::script
