// flash.geom.Point: x and y as plain members, length as a property.

#include <cmath>

#include "swf/script/builtins.h"
#include "swf/script/geom_values.h"
#include "swf/script/native_args.h"

namespace swf::script {

namespace {

struct Xy {
    double x = 0, y = 0;
};

Xy xyOf(Vm& vm, const Value& v) {
    return Xy{numberMember(vm, v, "x", std::nan("")), numberMember(vm, v, "y", std::nan(""))};
}

// Members read as they are, NaN included, so that arithmetic on bad points stays NaN.
Xy rawXy(Vm& vm, const Value& v) {
    return Xy{vm.toNumber(vm.getMember(v, "x")), vm.toNumber(vm.getMember(v, "y"))};
}

Value construct(Vm& vm, const CallArgs& a) {
    Object* o = a.thisObject();
    if (!o) return Value();
    setNumber(vm, o, "x", numberArg(vm, a, 0, 0));
    setNumber(vm, o, "y", numberArg(vm, a, 1, 0));
    return Value();
}

Value add(Vm& vm, const CallArgs& a) {
    const Xy p = rawXy(vm, a.thisValue), q = rawXy(vm, a[0]);
    return makePoint(vm, p.x + q.x, p.y + q.y);
}

Value subtract(Vm& vm, const CallArgs& a) {
    const Xy p = rawXy(vm, a.thisValue), q = rawXy(vm, a[0]);
    return makePoint(vm, p.x - q.x, p.y - q.y);
}

Value equals(Vm& vm, const CallArgs& a) {
    if (!a[0].objectOrNull()) return Value::boolean(false);
    const Xy p = rawXy(vm, a.thisValue), q = rawXy(vm, a[0]);
    return Value::boolean(p.x == q.x && p.y == q.y);
}

Value clone(Vm& vm, const CallArgs& a) {
    const Xy p = rawXy(vm, a.thisValue);
    return makePoint(vm, p.x, p.y);
}

Value offset(Vm& vm, const CallArgs& a) {
    Object* o = a.thisObject();
    if (!o) return Value();
    const Xy p = rawXy(vm, a.thisValue);
    setNumber(vm, o, "x", p.x + numberArg(vm, a, 0, std::nan("")));
    setNumber(vm, o, "y", p.y + numberArg(vm, a, 1, std::nan("")));
    return Value();
}

// Scales the point to the given length (a zero point stays).
Value normalize(Vm& vm, const CallArgs& a) {
    Object* o = a.thisObject();
    if (!o) return Value();
    const Xy p = rawXy(vm, a.thisValue);
    const double length = std::hypot(p.x, p.y);
    if (length == 0) return Value();
    const double scale = numberArg(vm, a, 0, std::nan("")) / length;
    setNumber(vm, o, "x", p.x * scale);
    setNumber(vm, o, "y", p.y * scale);
    return Value();
}

Value toString(Vm& vm, const CallArgs& a) {
    const Value x = vm.getMember(a.thisValue, "x"), y = vm.getMember(a.thisValue, "y");
    return Value::string(
        vm.newString("(x=" + vm.toStdString(x) + ", y=" + vm.toStdString(y) + ")"));
}

Value length(Vm& vm, const CallArgs& a) {
    const Xy p = rawXy(vm, a.thisValue);
    return Value::number(std::hypot(p.x, p.y));
}

Value distance(Vm& vm, const CallArgs& a) {
    const Xy p = xyOf(vm, a[0]), q = xyOf(vm, a[1]);
    return Value::number(std::hypot(p.x - q.x, p.y - q.y));
}

// interpolate(p1, p2, f): p1 at f = 1, p2 at f = 0.
Value interpolate(Vm& vm, const CallArgs& a) {
    const Xy p = xyOf(vm, a[0]), q = xyOf(vm, a[1]);
    const double f = numberArg(vm, a, 2, std::nan(""));
    return makePoint(vm, q.x + (p.x - q.x) * f, q.y + (p.y - q.y) * f);
}

Value polar(Vm& vm, const CallArgs& a) {
    const double length = numberArg(vm, a, 0, std::nan("")),
                 angle = numberArg(vm, a, 1, std::nan(""));
    return makePoint(vm, length * std::cos(angle), length * std::sin(angle));
}

}  // namespace

void installGeomPoint(Vm& vm) {
    NativeClass c(vm, "flash.geom.Point", construct);
    c.method("add", add, 1)
        .method("subtract", subtract, 1)
        .method("equals", equals, 1)
        .method("clone", clone)
        .method("offset", offset, 2)
        .method("normalize", normalize, 1)
        .method("toString", toString)
        .property("length", length)
        .staticMethod("distance", distance, 2)
        .staticMethod("interpolate", interpolate, 3)
        .staticMethod("polar", polar, 2);
}

}  // namespace swf::script
