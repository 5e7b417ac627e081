#include "swf/script/gradient_matrix.h"

#include <algorithm>
#include <cmath>

namespace swf::script {

namespace {

double member(Vm& vm, const Value& object, std::string_view name, double fallback) {
    const Value v = vm.getMember(object, name);
    if (v.isUndefined()) return fallback;
    const double d = vm.toNumber(v);
    return std::isfinite(d) ? d : fallback;
}

std::int32_t twips(double pixels) {
    const double t = pixels * 20;
    return static_cast<std::int32_t>(std::isfinite(t) ? std::clamp(std::round(t), -1e9, 1e9) : 0);
}

}  // namespace

PixelMatrix boxMatrix(double scaleX, double scaleY, double rotation, double tx, double ty) {
    const double cos = std::cos(rotation), sin = std::sin(rotation);
    return PixelMatrix{cos * scaleX, sin * scaleY, -sin * scaleX, cos * scaleY, tx, ty};
}

PixelMatrix gradientBox(double width, double height, double rotation, double tx, double ty) {
    return boxMatrix(width / kGradientSquare, height / kGradientSquare, rotation, tx + width / 2,
                     ty + height / 2);
}

Matrix toFormatMatrix(const PixelMatrix& m) {
    auto finite = [](double v) { return std::isfinite(v) ? std::clamp(v, -1e9, 1e9) : 0.0; };
    Matrix out;
    out.scaleX = finite(m.a);
    out.rotateSkew0 = finite(m.b);
    out.rotateSkew1 = finite(m.c);
    out.scaleY = finite(m.d);
    out.translateX = twips(m.tx);
    out.translateY = twips(m.ty);
    return out;
}

PixelMatrix readPixelMatrix(Vm& vm, const Value& v) {
    return PixelMatrix{member(vm, v, "a", 1), member(vm, v, "b", 0),  member(vm, v, "c", 0),
                       member(vm, v, "d", 1), member(vm, v, "tx", 0), member(vm, v, "ty", 0)};
}

std::optional<Matrix> gradientMatrix(Vm& vm, const Value& v) {
    if (!v.objectOrNull()) return {};
    if (vm.toStdString(vm.getMember(v, "matrixType")) == "box") {
        return toFormatMatrix(gradientBox(member(vm, v, "w", 0), member(vm, v, "h", 0),
                                          member(vm, v, "r", 0), member(vm, v, "x", 0),
                                          member(vm, v, "y", 0)));
    }
    if (!vm.getMember(v, "tx").isUndefined() || !vm.getMember(v, "ty").isUndefined())
        return toFormatMatrix(readPixelMatrix(vm, v));
    // The 3x3 form: a b c / d e f / g h i, row vectors, over a unit square.
    const double unit = 1 / kGradientSquare;
    return toFormatMatrix(PixelMatrix{member(vm, v, "a", 1) * unit, member(vm, v, "b", 0) * unit,
                                      member(vm, v, "d", 0) * unit, member(vm, v, "e", 1) * unit,
                                      member(vm, v, "g", 0), member(vm, v, "h", 0)});
}

}  // namespace swf::script
