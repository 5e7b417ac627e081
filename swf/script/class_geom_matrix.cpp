// flash.geom.Matrix: a, b, c, d, tx and ty as plain members;
// x' = a x + c y + tx, y' = b x + d y + ty.

#include <cmath>

#include "swf/script/builtins.h"
#include "swf/script/geom_values.h"
#include "swf/script/native_args.h"

namespace swf::script {

namespace {

// The members as they are (NaN included).
PixelMatrix rawMatrix(Vm& vm, const Value& v) {
    auto n = [&](std::string_view name) { return vm.toNumber(vm.getMember(v, name)); };
    return PixelMatrix{n("a"), n("b"), n("c"), n("d"), n("tx"), n("ty")};
}

// `first` then `second`.
PixelMatrix then(const PixelMatrix& first, const PixelMatrix& second) {
    return PixelMatrix{first.a * second.a + first.b * second.c,
                       first.a * second.b + first.b * second.d,
                       first.c * second.a + first.d * second.c,
                       first.c * second.b + first.d * second.d,
                       first.tx * second.a + first.ty * second.c + second.tx,
                       first.tx * second.b + first.ty * second.d + second.ty};
}

void apply(Vm& vm, const CallArgs& a, const PixelMatrix& m) {
    if (Object* o = a.thisObject()) writeMatrix(vm, o, m);
}

Value construct(Vm& vm, const CallArgs& a) {
    apply(vm, a,
          PixelMatrix{numberArg(vm, a, 0, 1), numberArg(vm, a, 1, 0), numberArg(vm, a, 2, 0),
                      numberArg(vm, a, 3, 1), numberArg(vm, a, 4, 0), numberArg(vm, a, 5, 0)});
    return Value();
}

Value clone(Vm& vm, const CallArgs& a) {
    return makeMatrix(vm, rawMatrix(vm, a.thisValue));
}

Value concat(Vm& vm, const CallArgs& a) {
    apply(vm, a, then(rawMatrix(vm, a.thisValue), rawMatrix(vm, a[0])));
    return Value();
}

double arg(Vm& vm, const CallArgs& a, std::size_t i) {
    return numberArg(vm, a, i, std::nan(""));
}

Value createBox(Vm& vm, const CallArgs& a) {
    apply(vm, a,
          boxMatrix(arg(vm, a, 0), arg(vm, a, 1), numberArg(vm, a, 2, 0), numberArg(vm, a, 3, 0),
                    numberArg(vm, a, 4, 0)));
    return Value();
}

Value createGradientBox(Vm& vm, const CallArgs& a) {
    apply(vm, a,
          gradientBox(arg(vm, a, 0), arg(vm, a, 1), numberArg(vm, a, 2, 0), numberArg(vm, a, 3, 0),
                      numberArg(vm, a, 4, 0)));
    return Value();
}

Value identity(Vm& vm, const CallArgs& a) {
    apply(vm, a, PixelMatrix{});
    return Value();
}

Value invert(Vm& vm, const CallArgs& a) {
    const PixelMatrix m = rawMatrix(vm, a.thisValue);
    const double det = m.a * m.d - m.b * m.c;
    if (det == 0) {
        // Nothing maps back: everything goes to the origin.
        apply(vm, a, PixelMatrix{0, 0, 0, 0, -m.tx, -m.ty});
        return Value();
    }
    PixelMatrix r{m.d / det, -m.b / det, -m.c / det, m.a / det, 0, 0};
    r.tx = -(r.a * m.tx + r.c * m.ty);
    r.ty = -(r.b * m.tx + r.d * m.ty);
    apply(vm, a, r);
    return Value();
}

Value rotate(Vm& vm, const CallArgs& a) {
    const double angle = arg(vm, a, 0), cos = std::cos(angle), sin = std::sin(angle);
    apply(vm, a, then(rawMatrix(vm, a.thisValue), PixelMatrix{cos, sin, -sin, cos, 0, 0}));
    return Value();
}

Value scale(Vm& vm, const CallArgs& a) {
    apply(vm, a,
          then(rawMatrix(vm, a.thisValue), PixelMatrix{arg(vm, a, 0), 0, 0, arg(vm, a, 1), 0, 0}));
    return Value();
}

Value translate(Vm& vm, const CallArgs& a) {
    PixelMatrix m = rawMatrix(vm, a.thisValue);
    m.tx += arg(vm, a, 0);
    m.ty += arg(vm, a, 1);
    apply(vm, a, m);
    return Value();
}

Value transformPoint(Vm& vm, const CallArgs& a) {
    const PixelMatrix m = rawMatrix(vm, a.thisValue);
    const double x = vm.toNumber(vm.getMember(a[0], "x")), y = vm.toNumber(vm.getMember(a[0], "y"));
    return makePoint(vm, m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty);
}

Value deltaTransformPoint(Vm& vm, const CallArgs& a) {
    const PixelMatrix m = rawMatrix(vm, a.thisValue);
    const double x = vm.toNumber(vm.getMember(a[0], "x")), y = vm.toNumber(vm.getMember(a[0], "y"));
    return makePoint(vm, m.a * x + m.c * y, m.b * x + m.d * y);
}

Value toString(Vm& vm, const CallArgs& a) {
    std::string out = "(";
    const char* names[] = {"a", "b", "c", "d", "tx", "ty"};
    for (const char* name : names) {
        if (out.size() > 1) out += ", ";
        out += std::string(name) + "=" + vm.toStdString(vm.getMember(a.thisValue, name));
    }
    return Value::string(vm.newString(out + ")"));
}

}  // namespace

void installGeomMatrix(Vm& vm) {
    NativeClass c(vm, "flash.geom.Matrix", construct);
    c.method("clone", clone)
        .method("concat", concat, 1)
        .method("createBox", createBox, 5)
        .method("createGradientBox", createGradientBox, 5)
        .method("identity", identity)
        .method("invert", invert)
        .method("rotate", rotate, 1)
        .method("scale", scale, 2)
        .method("translate", translate, 2)
        .method("transformPoint", transformPoint, 1)
        .method("deltaTransformPoint", deltaTransformPoint, 1)
        .method("toString", toString);
}

}  // namespace swf::script
