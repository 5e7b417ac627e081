#pragma once

// The extent of an instance as scripts measure it (_width, _height, getBounds, hitTest) and as
// a text field sizes the images of its HTML: the bounds of its character's definition, and for
// clips and buttons those of their children through their matrices, in twips.

#include <optional>

#include "swf/format/geometry.h"

namespace swf {

class DisplayObject;

struct InstanceBox {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double width() const { return xMax - xMin; }
    double height() const { return yMax - yMin; }
};

// What a measure takes in: strokes with their width (getBounds, _width), or the edges alone
// (getRect).
enum class Extent : bool { WithStrokes, Edges };

// In the instance's own coordinates; empty for an instance with nothing to measure. Nesting
// past 64 levels counts as nothing.
std::optional<InstanceBox> instanceBounds(const DisplayObject& instance,
                                          Extent extent = Extent::WithStrokes);
// The box of an affine map applied to a box.
InstanceBox transformed(const InstanceBox& b, const Matrix& m);

}  // namespace swf
