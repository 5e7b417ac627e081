#pragma once

// The matrices scripts give gradient and bitmap fills, turned into the format's matrix (from
// the gradient square of -16384..16384 twips, or a bitmap's pixels, to the clip's twips).
//
// Three forms: {matrixType: "box", x, y, w, h, r} (the gradient spread over a box, rotated by
// r radians), a flash.geom.Matrix or any object with a, b, c, d, tx, ty (pixels, mapping the
// 1638.4-pixel gradient square), and the 3x3 form {a, b, d, e, g, h} of Flash MX, which maps a
// unit square.

#include <optional>

#include "swf/format/geometry.h"
#include "swf/script/vm.h"

namespace swf::script {

// An affine matrix in pixels, as flash.geom.Matrix holds it:
// x' = a x + c y + tx, y' = b x + d y + ty.
struct PixelMatrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// The gradient square's width in pixels.
inline constexpr double kGradientSquare = 1638.4;

// Matrix.createBox and createGradientBox: rotation, then scale, then translation.
PixelMatrix boxMatrix(double scaleX, double scaleY, double rotation, double tx, double ty);
PixelMatrix gradientBox(double width, double height, double rotation, double tx, double ty);

// The format's matrix for a pixel matrix (translation in twips, clamped).
Matrix toFormatMatrix(const PixelMatrix& m);

// A gradient fill's matrix in any of the forms; nothing when the value is no object.
std::optional<Matrix> gradientMatrix(Vm& vm, const Value& value);
// a, b, c, d, tx, ty of any object (missing ones are the identity's).
PixelMatrix readPixelMatrix(Vm& vm, const Value& value);

}  // namespace swf::script
