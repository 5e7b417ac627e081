#pragma once

// Morph shapes: the start and end edges are walked side by side, a straight edge paired with
// a curve becoming a curve with its control point in the middle, and every point, colour,
// width, matrix and gradient stop is mixed by the placement's ratio. The result is an
// ordinary shape that the shape code draws.

#include <cstdint>

#include "swf/format/definitions.h"

namespace swf::render {

// ratio 0 gives the start shape, 65535 the end shape.
Shape interpolateMorph(const MorphShapeDefinition& morph, std::uint16_t ratio);

FillStyle interpolateFill(const FillStyle& a, const FillStyle& b, double t);
LineStyle interpolateLine(const LineStyle& a, const LineStyle& b, double t);

}  // namespace swf::render
