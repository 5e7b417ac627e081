#pragma once

// The extent of an instance as scripts measure it (_width, _height, getBounds, hitTest) and as
// a text field sizes the images of its HTML: the bounds of its character's definition, and for
// clips and buttons those of their children through their matrices, in twips.

#include <functional>
#include <optional>
#include <utility>

#include "swf/format/definitions.h"
#include "swf/format/geometry.h"
#include "swf/player/drawn_extent.h"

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
// The size in pixels of a bitmap definition, for one whose definition does not say it (JPEG
// data): the renderer answers with what it decoded. Without it the definition's size is taken.
using BitmapPixels = std::function<std::pair<int, int>(const BitmapDefinition&)>;

// What an instance covers in its own twips as it is drawn: its character's bounds (static text
// through its matrix, a morph over both of its shapes, an attached bitmap its size), a scrolled
// clip its rectangle, a clip its drawing and its children. The renderer's layers and masks and
// a nine-slice grid's division measure by it. Nesting past 64 levels counts as nothing.
Box drawnBounds(const DisplayObject& instance, const BitmapPixels& bitmapPixels = {});

// The box of an affine map applied to a box.
InstanceBox transformed(const InstanceBox& b, const Matrix& m);

}  // namespace swf
