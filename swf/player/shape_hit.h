#pragma once

// Whether a point lies on a shape, from the format's own records: inside one of its fills or
// on one of its strokes. This is the geometry of hit testing (buttons, clips as buttons,
// hitTest with the shape flag); it links no Qt, so the engine answers it without a renderer.
// Points are twips in the shape's own coordinates.

#include <cstddef>
#include <cstdint>

#include "swf/format/definitions.h"
#include "swf/format/shape.h"
#include "swf/player/slice_warp.h"

namespace swf {

struct HitPoint {
    double x = 0, y = 0;
};

// What one query may cost: every edge looked at takes one unit. A hostile movie (a huge shape
// under thousands of buttons) spends it, and what is left of the query is judged by bounds.
class HitBudget {
  public:
    explicit HitBudget(std::size_t units = 4'000'000) : left_(units) {}
    bool spend(std::size_t units) {
        if (units > left_) {
            left_ = 0;
            return false;
        }
        left_ -= units;
        return true;
    }
    bool spent() const { return left_ == 0; }

  private:
    std::size_t left_;
};

struct ShapeHitOptions {
    bool strokes = true;        // masks hit by their fills alone
    bool windingRule = false;   // DefineShape4's fill winding rule, else even-odd
    double minStrokeWidth = 0;  // twips: hairlines and thin strokes are at least this wide
    // Stroke widths are multiplied by this (a morph between its two ends interpolates them).
    double strokeScale = 1;
    // A shape drawn in a nine-sliced clip: its edges are taken through `placed` (its matrix in
    // the clip), the clip's warp and then the clip's scales, and the point is given in that
    // last space (the clip's twips times its scales), where strokes keep the width they have
    // unscaled.
    const SliceWarp* slice = nullptr;
    Matrix placed;
};

bool contains(const Rect& r, HitPoint p);

// Fills and strokes of a shape. Past the budget the shape's bounds answer.
bool shapeContains(const Shape& shape, const Rect& bounds, HitPoint p,
                   const ShapeHitOptions& options, HitBudget& budget);
bool shapeContains(const ShapeDefinition& shape, HitPoint p, ShapeHitOptions options,
                   HitBudget& budget);
// A morph shape at a ratio (0..65535).
bool morphContains(const MorphShapeDefinition& morph, std::uint16_t ratio, HitPoint p,
                   const ShapeHitOptions& options, HitBudget& budget);

}  // namespace swf
