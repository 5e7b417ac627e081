#pragma once

// `super` inside a method: names are looked up from the prototype above the one the running
// method was found on, and calls keep the method's own `this`. Calling super itself runs the
// constructor the class extends (its prototype's __constructor__).

#include "swf/script/vm.h"

namespace swf::script {

class SuperObject : public Object {
  public:
    SuperObject(Value thisValue, Object* homePrototype)
        : Object(nullptr, ObjectClass::Super), self(thisValue), home(homePrototype) {
        special_ = true;
    }
    Value self;
    Object* home;  // the prototype the running method belongs to

    bool lookupMethod(Vm& vm, String* key, Value& out, Object*& foundIn) {
        Object* from = home ? home->proto() : nullptr;
        return from && vm.lookup(from, key, self, out, &foundIn);
    }
    Value constructorValue(Vm& vm) {
        if (!home) return Value();
        return vm.getMember(Value::object(home), vm.names().protoConstructor);
    }
    bool getSpecial(Vm& vm, String* key, Value& out) override {
        Object* ignored = nullptr;
        if (!lookupMethod(vm, key, out, ignored)) out = Value();
        return true;
    }
    void trace(Tracer& t) override {
        Object::trace(t);
        t.mark(self);
        t.mark(home);
    }
};

}  // namespace swf::script
