#include "swf/script/object.h"

#include "swf/script/vm.h"

namespace swf::script {

void Object::trace(Tracer& t) {
    t.mark(proto_);
    for (const Property& p : props_.items()) {
        t.mark(p.key);
        t.mark(p.name);
        t.mark(p.value);
    }
    if (watches_) {
        for (const Watch& w : *watches_) {
            t.mark(w.key);
            t.mark(w.callback);
            t.mark(w.userData);
        }
    }
    if (interfaces_) {
        for (Object* o : *interfaces_) t.mark(o);
    }
}

bool PrimitiveObject::getSpecial(Vm& vm, String* key, Value& out) {
    if (!value.isString() || key != vm.keyOf(vm.names().length)) return false;
    out = Value::number(static_cast<double>(value.asString()->length()));
    return true;
}

}  // namespace swf::script
