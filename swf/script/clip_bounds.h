#pragma once

// The extent of an instance as scripts measure it (_width, _height, getBounds, hitTest):
// instance_bounds.h, and the spaces those measures are given in.

#include <optional>

#include "swf/format/geometry.h"
#include "swf/player/display_list.h"
#include "swf/player/instance_bounds.h"

namespace swf::script {

using Box = InstanceBox;
using swf::Extent;
using swf::transformed;
// In the instance's own coordinates; empty for an instance with nothing to measure.
std::optional<Box> ownBounds(const DisplayObject& instance, Extent extent = Extent::WithStrokes);
// In its parent's coordinates (through its matrix).
std::optional<Box> boundsInParent(const DisplayObject& instance);
// The matrix from the instance's coordinates to the stage's, through its parents' matrices
// and scrollRect shifts (what ownBounds measures, a scrolled clip's shown rectangle included).
Matrix toStage(const DisplayObject& instance);
// The matrix from the coordinates its content is drawn in (moved by its own scrollRect) to the
// stage's: where points given to localToGlobal and globalToLocal live.
Matrix contentToStage(const DisplayObject& instance);
Matrix concat(const Matrix& outer, const Matrix& inner);
// The inverse (an identity for a singular matrix).
Matrix inverted(const Matrix& m);

}  // namespace swf::script
