#pragma once

// Script objects: own properties, a prototype (`__proto__`), and hooks through which arrays,
// movie clips and the other native classes answer names of their own. The lookup rules
// themselves (prototype chain, getters, __resolve, watch) live in the machine (vm.h), which
// is the one place that knows the movie's version.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "swf/script/heap.h"
#include "swf/script/property_map.h"
#include "swf/script/string.h"
#include "swf/script/value.h"

namespace swf::script {

class Vm;
class ClipObject;

// What kind of native object a cell is, for the checks built-ins make on `this`.
enum class ObjectClass : std::uint8_t {
    Object,
    Function,
    Array,
    String,   // new String(...)
    Number,   // new Number(...)
    Boolean,  // new Boolean(...)
    Date,
    Error,
    Super,
    Clip,
    Native,  // other native state (placeholders, broadcaster lists...)
};

class Object : public GcCell {
  public:
    explicit Object(Object* proto, ObjectClass cls = ObjectClass::Object)
        : proto_(proto), class_(cls) {}

    Object* proto() const { return proto_; }
    void setProto(Object* p) { proto_ = p; }
    ObjectClass objectClass() const { return class_; }
    // Whether the get/set/delete/enumerate hooks below do anything (saves the calls).
    bool hasSpecial() const { return special_; }
    PropertyMap& properties() { return props_; }
    const PropertyMap& properties() const { return props_; }

    // Names this object answers itself (array indices and length, a clip's properties and
    // children). Looked up before its own properties; `key` is interned.
    virtual bool getSpecial(Vm&, String* /*key*/, Value& /*out*/) { return false; }
    // True when the object took the value itself.
    virtual bool setSpecial(Vm&, String* /*key*/, const Value& /*value*/) { return false; }
    virtual bool deleteSpecial(Vm&, String* /*key*/) { return false; }
    // Enumerable names of its own beyond the property map, appended in enumeration order.
    virtual void enumerateSpecial(Vm&, std::vector<String*>& /*names*/) {}
    // What `typeof` says.
    virtual std::string_view typeName() const { return "object"; }
    // A movie clip (or other display object scripts can steer), or null.
    virtual ClipObject* asClip() { return nullptr; }

    // Functions registered by watch(): called with (name, old, new, userData) on assignment.
    struct Watch {
        String* key;
        Value callback;
        Value userData;
    };
    std::vector<Watch>* watches() { return watches_.get(); }
    std::vector<Watch>& ensureWatches() {
        if (!watches_) watches_ = std::make_unique<std::vector<Watch>>();
        return *watches_;
    }
    // Interfaces of a class's prototype (ImplementsOp).
    std::vector<Object*>& interfaces() {
        if (!interfaces_) interfaces_ = std::make_unique<std::vector<Object*>>();
        return *interfaces_;
    }
    const std::vector<Object*>* interfacesIfAny() const { return interfaces_.get(); }

    void trace(Tracer& t) override;
    std::size_t extraBytes() const override { return props_.bytes(); }

  protected:
    Object* proto_;
    PropertyMap props_;
    ObjectClass class_;
    bool special_ = false;
    std::unique_ptr<std::vector<Watch>> watches_;
    std::unique_ptr<std::vector<Object*>> interfaces_;
};

// The getter and setter of a property made by addProperty.
class AccessorPair : public Object {
  public:
    AccessorPair(Value get, Value set)
        : Object(nullptr, ObjectClass::Native), getter(get), setter(set) {}
    Value getter, setter;
    void trace(Tracer& t) override {
        Object::trace(t);
        t.mark(getter);
        t.mark(setter);
    }
};

// A wrapper made by new String/Number/Boolean (and the prototypes of those classes).
class PrimitiveObject : public Object {
  public:
    PrimitiveObject(Object* proto, ObjectClass cls, Value v) : Object(proto, cls), value(v) {
        special_ = cls == ObjectClass::String;
    }
    Value value;
    // A String wrapper answers length.
    bool getSpecial(Vm& vm, String* key, Value& out) override;
    void trace(Tracer& t) override {
        Object::trace(t);
        t.mark(value);
    }
};

// One link of a scope chain: the object names are looked up in, then the links further out.
class Scope : public GcCell {
  public:
    Scope(Object* o, Scope* p) : object(o), parent(p) {}
    Object* object;
    Scope* parent;
    void trace(Tracer& t) override {
        t.mark(object);
        t.mark(parent);
    }
};

// The strings of a ConstantPool action, shared by the functions defined while it is in force.
class ConstantPool : public GcCell {
  public:
    std::vector<Value> values;
    void trace(Tracer& t) override { t.markAll(values); }
    std::size_t extraBytes() const override { return values.capacity() * sizeof(Value); }
};

}  // namespace swf::script
