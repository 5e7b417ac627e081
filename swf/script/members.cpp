// Property access as scripts see it: the prototype chain, getters and setters made by
// addProperty, __resolve, watch(), read-only and undeletable flags.

#include <algorithm>
#include <unordered_set>

#include "swf/script/vm.h"

namespace swf::script {

namespace {

Function* asFunction(const Value& v) {
    Object* o = v.objectOrNull();
    return o && o->objectClass() == ObjectClass::Function ? static_cast<Function*>(o) : nullptr;
}

}  // namespace

bool Vm::lookupFrom(Object* from, int depth, String* key, const Value& thisValue, Value& out,
                    Object** foundIn) {
    for (Object* p = from; p && depth < kMaxChain; p = p->proto(), ++depth) {
        if (p->hasSpecial() && p->getSpecial(*this, key, out)) {
            if (foundIn) *foundIn = p;
            return true;
        }
        if (Property* prop = p->properties().find(key)) {
            if (foundIn) *foundIn = p;
            if (prop->flags & kAccessor) {
                const Value getter = static_cast<AccessorPair*>(prop->value.asObject())->getter;
                out = asFunction(getter) ? call(getter, thisValue, {}) : Value();
            } else {
                out = prop->value;
            }
            return true;
        }
    }
    return false;
}

Object* Vm::prototypeOf(const Value& v) const {
    switch (v.type()) {
        case Type::String:
            return protos_.string;
        case Type::Number:
            return protos_.number;
        case Type::Boolean:
            return protos_.boolean;
        case Type::Object:
            return v.asObject();
        default:
            return nullptr;
    }
}

Value Vm::getMember(const Value& object, String* name) {
    String* k = keyOf(name);
    Object* o = object.objectOrNull();
    if (!o) {
        if (object.isString() && k == keyOf(names_.length)) {
            return Value::number(static_cast<double>(object.asString()->length()));
        }
        o = prototypeOf(object);
        if (!o) return Value();
    } else if (k == names_.proto) {
        return o->proto() ? Value::object(o->proto()) : Value();
    }
    Value out;
    if (lookup(o, k, object, out, nullptr)) return out;
    // __resolve answers names nothing else has.
    if (k != names_.resolve && object.isObject()) {
        Value resolver;
        if (lookup(o, names_.resolve, object, resolver, nullptr) && asFunction(resolver)) {
            Rooted keep(*this, resolver);
            const Value arg = Value::string(name);
            return call(resolver, object, std::span<const Value>(&arg, 1));
        }
    }
    return Value();
}

Value Vm::getMemberByValue(const Value& object, const Value& name) {
    if (name.isNumber()) {
        if (Object* o = object.objectOrNull(); o && o->objectClass() == ObjectClass::Array) {
            const double d = name.asNumber();
            if (d >= 0 && d < 4294967295.0 &&
                d == static_cast<double>(static_cast<std::uint32_t>(d))) {
                auto* a = static_cast<ArrayObject*>(o);
                const auto i = static_cast<std::uint32_t>(d);
                if (i < a->denseSize()) return a->dense()[i];
            }
        }
    }
    if (name.isString()) return getMember(object, intern(name.asString()));
    return getMember(object, intern(toString(name)));
}

bool Vm::setMember(Object* o, String* name, const Value& value) {
    String* k = keyOf(name);
    if (k == names_.proto) {
        if (value.isObject()) {
            // A prototype that leads back to the object would make lookups circle.
            for (Object* p = value.asObject(); p; p = p->proto()) {
                if (p == o) return false;
            }
            o->setProto(value.asObject());
        } else if (value.isNull()) {
            o->setProto(nullptr);
        }
        return true;
    }
    Value v = value;
    if (auto* watches = o->watches()) {
        auto it = std::find_if(watches->begin(), watches->end(),
                               [k](const Object::Watch& w) { return w.key == k; });
        if (it != watches->end() && !watchRunning_) {
            const Value callback = it->callback;
            const Value userData = it->userData;
            Rooted keepCallback(*this, callback);
            Rooted keepData(*this, userData);
            Value old = getMember(Value::object(o), name);
            Rooted keepOld(*this, old);
            const Value args[] = {Value::string(name), old, value, userData};
            watchRunning_ = true;
            struct Reset {
                bool& flag;
                ~Reset() { flag = false; }
            } reset{watchRunning_};
            v = call(callback, Value::object(o), args);
        }
    }
    if (o->hasSpecial() && o->setSpecial(*this, k, v)) return true;
    if (Property* own = o->properties().find(k)) {
        if (own->flags & kReadOnly) return false;
        if (own->flags & kAccessor) {
            const Value setter = static_cast<AccessorPair*>(own->value.asObject())->setter;
            if (asFunction(setter)) call(setter, Value::object(o), std::span<const Value>(&v, 1));
            return true;
        }
        own->value = v;
        return true;
    }
    int depth = 0;
    for (Object* p = o->proto(); p && depth < kMaxChain; p = p->proto(), ++depth) {
        Property* inherited = p->properties().find(k);
        if (!inherited) continue;
        if (inherited->flags & kAccessor) {
            const Value setter = static_cast<AccessorPair*>(inherited->value.asObject())->setter;
            if (asFunction(setter)) call(setter, Value::object(o), std::span<const Value>(&v, 1));
            return true;
        }
        break;
    }
    heap_.charge(sizeof(Property));
    o->properties().add(k, name, v, 0);
    return true;
}

void Vm::setMemberByValue(Object* o, const Value& name, const Value& value) {
    if (name.isNumber() && o->objectClass() == ObjectClass::Array) {
        const double d = name.asNumber();
        if (d >= 0 && d < 4294967295.0 && d == static_cast<double>(static_cast<std::uint32_t>(d)) &&
            !o->watches()) {
            static_cast<ArrayObject*>(o)->set(*this, static_cast<std::uint32_t>(d), value);
            return;
        }
    }
    String* n = name.isString() ? intern(name.asString()) : intern(toString(name));
    setMember(o, n, value);
}

bool Vm::deleteMember(Object* o, String* name) {
    String* k = keyOf(name);
    if (o->hasSpecial() && o->deleteSpecial(*this, k)) return true;
    Property* p = o->properties().find(k);
    if (!p || (p->flags & kDontDelete)) return false;
    o->properties().remove(k);
    return true;
}

bool Vm::hasProperty(Object* o, String* name) {
    String* k = keyOf(name);
    int depth = 0;
    Value ignored;
    for (Object* p = o; p && depth < kMaxChain; p = p->proto(), ++depth) {
        if (p->hasSpecial() && p->getSpecial(*this, k, ignored)) return true;
        if (p->properties().find(k)) return true;
    }
    return false;
}

bool Vm::hasOwnProperty(Object* o, String* name) {
    String* k = keyOf(name);
    Value ignored;
    if (o->hasSpecial() && o->getSpecial(*this, k, ignored)) return true;
    return o->properties().find(k) != nullptr;
}

void Vm::defineOwn(Object* o, String* name, const Value& value, std::uint8_t flags) {
    String* k = keyOf(name);
    if (Property* p = o->properties().find(k)) {
        p->value = value;
        p->flags = flags;
        return;
    }
    heap_.charge(sizeof(Property));
    o->properties().add(k, name, value, flags);
}

std::vector<String*> Vm::enumerate(Object* o) {
    std::vector<String*> names;
    std::unordered_set<String*> seen;
    std::vector<String*> special;
    int depth = 0;
    for (Object* p = o; p && depth < kMaxChain; p = p->proto(), ++depth) {
        const auto& items = p->properties().items();
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (!seen.insert(it->key).second) continue;
            if (!(it->flags & kDontEnum)) names.push_back(it->name);
        }
        if (p->hasSpecial()) {
            special.clear();
            p->enumerateSpecial(*this, special);
            for (String* s : special) {
                if (seen.insert(keyOf(s)).second) names.push_back(s);
            }
        }
    }
    return names;
}

bool Vm::instanceOf(const Value& v, Object* ctor) {
    Object* o = v.objectOrNull();
    if (!o || !ctor) return false;
    const Value protoValue = getMember(Value::object(ctor), names_.prototype);
    Object* proto = protoValue.objectOrNull();
    if (!proto) return false;
    int depth = 0;
    for (Object* p = o->proto(); p && depth < kMaxChain; p = p->proto(), ++depth) {
        if (p == proto) return true;
        if (const auto* ifaces = p->interfacesIfAny()) {
            for (Object* iface : *ifaces) {
                if (implements(iface, proto, 0)) return true;
            }
        }
    }
    return false;
}

bool Vm::implements(Object* ifaceCtor, Object* proto, int depth) {
    if (depth > 32 || !ifaceCtor) return false;
    const Value ifaceProto = getMember(Value::object(ifaceCtor), names_.prototype);
    Object* ip = ifaceProto.objectOrNull();
    if (!ip) return false;
    if (ip == proto) return true;
    if (const auto* more = ip->interfacesIfAny()) {
        for (Object* i : *more) {
            if (implements(i, proto, depth + 1)) return true;
        }
    }
    return false;
}

}  // namespace swf::script
