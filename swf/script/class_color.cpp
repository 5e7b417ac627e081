// Color: the colour transform of a clip as Flash 5 scripts set it - a plain colour (setRGB)
// or percentages and offsets (setTransform: ra, rb, ga, gb, ba, bb, aa, ab).

#include <algorithm>
#include <cmath>

#include "swf/script/builtins.h"
#include "swf/script/clip_ref.h"
#include "swf/script/native_args.h"

namespace swf::script {

namespace {

class ColorObject : public Object {
  public:
    ColorObject(Object* proto, Value of) : Object(proto, ObjectClass::Native), target(of) {}
    Value target;  // a clip, or the path of one
    void trace(Tracer& t) override {
        Object::trace(t);
        t.mark(target);
    }
};

DisplayObject* targetOf(Vm& vm, const CallArgs& a) {
    auto* color = dynamic_cast<ColorObject*>(a.thisObject());
    if (!color) return nullptr;
    Object* o = color->target.objectOrNull();
    if (!o && color->target.isString()) {
        ClipObject* root = vm.level(0);
        o = root ? vm.resolvePath(root, color->target.asString()->view()) : nullptr;
    }
    ClipObject* clip = o ? o->asClip() : nullptr;
    return clip ? static_cast<ClipRef*>(clip)->instance() : nullptr;
}

std::int16_t clamped(double v) {
    return static_cast<std::int16_t>(std::isfinite(v) ? std::clamp(std::round(v), -32768.0, 32767.0)
                                                      : 0.0);
}

Value construct(Vm& vm, const CallArgs& a) {
    Object* proto = a.thisObject() ? a.thisObject()->proto() : nullptr;
    const Value target = a[0].objectOrNull() || a[0].isString() ? a[0] : Value();
    return Value::object(vm.make<ColorObject>(proto, target));
}

Value setRgb(Vm& vm, const CallArgs& a) {
    DisplayObject* o = targetOf(vm, a);
    if (!o) return Value();
    const auto rgb = static_cast<std::uint32_t>(toInt32(vm.toNumber(a[0])));
    ColorTransform t = o->colorTransform;
    t.redMult = t.greenMult = t.blueMult = 0;
    t.redAdd = static_cast<std::int16_t>((rgb >> 16) & 0xFF);
    t.greenAdd = static_cast<std::int16_t>((rgb >> 8) & 0xFF);
    t.blueAdd = static_cast<std::int16_t>(rgb & 0xFF);
    o->setColorTransform(t);
    return Value();
}

Value getRgb(Vm& vm, const CallArgs& a) {
    DisplayObject* o = targetOf(vm, a);
    if (!o) return Value();
    const ColorTransform& t = o->colorTransform;
    auto byte = [](std::int16_t v) { return static_cast<std::uint32_t>(v) & 0xFF; };
    return Value::number(byte(t.redAdd) << 16 | byte(t.greenAdd) << 8 | byte(t.blueAdd));
}

// Percentages (ra...) and offsets (rb...); what the object leaves out stays as it was.
Value setTransform(Vm& vm, const CallArgs& a) {
    DisplayObject* o = targetOf(vm, a);
    if (!o || !a[0].objectOrNull()) return Value();
    ColorTransform t = o->colorTransform;
    auto set = [&](std::string_view name, std::int16_t& field, double scale) {
        const Value v = vm.getMember(a[0], name);
        if (!v.isUndefined()) field = clamped(vm.toNumber(v) * scale);
    };
    set("ra", t.redMult, 2.56);
    set("ga", t.greenMult, 2.56);
    set("ba", t.blueMult, 2.56);
    set("aa", t.alphaMult, 2.56);
    set("rb", t.redAdd, 1);
    set("gb", t.greenAdd, 1);
    set("bb", t.blueAdd, 1);
    set("ab", t.alphaAdd, 1);
    o->setColorTransform(t);
    return Value();
}

Value getTransform(Vm& vm, const CallArgs& a) {
    DisplayObject* o = targetOf(vm, a);
    if (!o) return Value();
    const ColorTransform& t = o->colorTransform;
    Object* out = vm.newObject();
    Vm::Rooted keep(vm, Value::object(out));
    auto put = [&](std::string_view name, double v) {
        vm.setMember(out, vm.intern(name), Value::number(v));
    };
    put("ra", t.redMult / 2.56);
    put("rb", t.redAdd);
    put("ga", t.greenMult / 2.56);
    put("gb", t.greenAdd);
    put("ba", t.blueMult / 2.56);
    put("bb", t.blueAdd);
    put("aa", t.alphaMult / 2.56);
    put("ab", t.alphaAdd);
    return Value::object(out);
}

}  // namespace

void installColor(Vm& vm) {
    NativeClass c(vm, "Color", construct);
    c.method("setRGB", setRgb, 1)
        .method("getRGB", getRgb)
        .method("setTransform", setTransform, 1)
        .method("getTransform", getTransform);
}

}  // namespace swf::script
