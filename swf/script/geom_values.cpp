#include "swf/script/geom_values.h"

#include <algorithm>
#include <cmath>

namespace swf::script {

namespace {

constexpr std::string_view kMultipliers[4] = {"redMultiplier", "greenMultiplier", "blueMultiplier",
                                              "alphaMultiplier"};
constexpr std::string_view kOffsets[4] = {"redOffset", "greenOffset", "blueOffset", "alphaOffset"};

std::int16_t clamped16(double v) {
    return static_cast<std::int16_t>(std::isfinite(v) ? std::clamp(std::round(v), -32768.0, 32767.0)
                                                      : 0.0);
}

}  // namespace

double numberMember(Vm& vm, const Value& object, std::string_view name, double fallback) {
    const Value v = vm.getMember(object, name);
    if (v.isUndefined()) return fallback;
    const double d = vm.toNumber(v);
    return std::isfinite(d) ? d : fallback;
}

void setNumber(Vm& vm, Object* object, std::string_view name, double value) {
    vm.setMember(object, vm.intern(name), Value::number(value));
}

Object* newGeomObject(Vm& vm, std::string_view className) {
    Value at = vm.getMember(Value::object(vm.global()), "flash");
    at = vm.getMember(at, "geom");
    at = vm.getMember(at, className);
    const Value proto = vm.getMember(at, vm.names().prototype);
    return vm.newObject(proto.objectOrNull());
}

Value makePoint(Vm& vm, double x, double y) {
    Object* o = newGeomObject(vm, "Point");
    setNumber(vm, o, "x", x);
    setNumber(vm, o, "y", y);
    return Value::object(o);
}

Value makeRectangle(Vm& vm, const RectValues& r) {
    Object* o = newGeomObject(vm, "Rectangle");
    setNumber(vm, o, "x", r.x);
    setNumber(vm, o, "y", r.y);
    setNumber(vm, o, "width", r.width);
    setNumber(vm, o, "height", r.height);
    return Value::object(o);
}

void writeMatrix(Vm& vm, Object* o, const PixelMatrix& m) {
    setNumber(vm, o, "a", m.a);
    setNumber(vm, o, "b", m.b);
    setNumber(vm, o, "c", m.c);
    setNumber(vm, o, "d", m.d);
    setNumber(vm, o, "tx", m.tx);
    setNumber(vm, o, "ty", m.ty);
}

Value makeMatrix(Vm& vm, const PixelMatrix& m) {
    Object* o = newGeomObject(vm, "Matrix");
    writeMatrix(vm, o, m);
    return Value::object(o);
}

void writeColorValues(Vm& vm, Object* o, const ColorValues& c) {
    for (int i = 0; i < 4; ++i) setNumber(vm, o, kMultipliers[i], c.multiplier[i]);
    for (int i = 0; i < 4; ++i) setNumber(vm, o, kOffsets[i], c.offset[i]);
}

Value makeColorTransform(Vm& vm, const ColorValues& c) {
    Object* o = newGeomObject(vm, "ColorTransform");
    writeColorValues(vm, o, c);
    return Value::object(o);
}

RectValues readRectangle(Vm& vm, const Value& v) {
    return RectValues{numberMember(vm, v, "x"), numberMember(vm, v, "y"),
                      numberMember(vm, v, "width"), numberMember(vm, v, "height")};
}

ColorValues readColorValues(Vm& vm, const Value& v) {
    ColorValues c;
    for (int i = 0; i < 4; ++i) c.multiplier[i] = numberMember(vm, v, kMultipliers[i], 1);
    for (int i = 0; i < 4; ++i) c.offset[i] = numberMember(vm, v, kOffsets[i], 0);
    return c;
}

PixelMatrix pixelMatrixOf(const Matrix& m) {
    return PixelMatrix{m.scaleX, m.rotateSkew0,       m.rotateSkew1,
                       m.scaleY, m.translateX / 20.0, m.translateY / 20.0};
}

ColorValues colorValuesOf(const ColorTransform& t) {
    ColorValues c;
    const std::int16_t mult[4] = {t.redMult, t.greenMult, t.blueMult, t.alphaMult};
    const std::int16_t add[4] = {t.redAdd, t.greenAdd, t.blueAdd, t.alphaAdd};
    for (int i = 0; i < 4; ++i) {
        c.multiplier[i] = mult[i] / 256.0;
        c.offset[i] = add[i];
    }
    return c;
}

ColorTransform colorTransformOf(const ColorValues& c) {
    ColorTransform t;
    t.redMult = clamped16(c.multiplier[0] * 256);
    t.greenMult = clamped16(c.multiplier[1] * 256);
    t.blueMult = clamped16(c.multiplier[2] * 256);
    t.alphaMult = clamped16(c.multiplier[3] * 256);
    t.redAdd = clamped16(c.offset[0]);
    t.greenAdd = clamped16(c.offset[1]);
    t.blueAdd = clamped16(c.offset[2]);
    t.alphaAdd = clamped16(c.offset[3]);
    return t;
}

}  // namespace swf::script
