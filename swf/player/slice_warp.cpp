#include "swf/player/slice_warp.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "swf/player/display_list.h"
#include "swf/player/drawing.h"
#include "swf/player/instance_bounds.h"
#include "swf/player/text_field.h"

namespace swf {

namespace {}  // namespace

SliceWarp::SliceWarp(const Box& bounds, const Rect& grid, double scaleX, double scaleY)
    : scaleX_(std::isfinite(scaleX) ? std::abs(scaleX) : 1),
      scaleY_(std::isfinite(scaleY) ? std::abs(scaleY) : 1) {
    if (bounds.empty) return;
    x_.set(bounds.x0, grid.xMin, grid.xMax, bounds.x1, scaleX_);
    y_.set(bounds.y0, grid.yMin, grid.yMax, bounds.y1, scaleY_);
}

std::optional<SliceWarp> SliceWarp::of(const DisplayObject& clip) {
    const std::optional<Rect>& grid = clip.scale9Grid();
    if (!grid) return std::nullopt;
    return SliceWarp(drawnBounds(clip), *grid, clip.xScale(), clip.yScale());
}

void SliceWarp::Axis::set(double lo_, double g0_, double g1_, double hi_, double scale) {
    if (!std::isfinite(scale) || scale < 1e-6 || !(lo_ < hi_) || !(g0_ < g1_)) return;
    lo = lo_;
    hi = hi_;
    g0 = std::clamp(g0_, lo, hi);
    g1 = std::clamp(g1_, lo, hi);
    if (!(g0 < g1)) return;
    // The corners measured in the clip's twips once its scale shrinks or stretches them back;
    // when they would not fit, they share what there is and the centre vanishes.
    double left = (g0 - lo) / scale, right = (hi - g1) / scale;
    if (left + right > hi - lo) {
        const double fit = (hi - lo) / (left + right);
        left *= fit;
        right *= fit;
    }
    a = lo + left;
    b = hi - right;
    warps = true;
}

double SliceWarp::Axis::map(double v) const {
    if (!warps) return v;
    if (v <= g0) return g0 > lo ? lo + (v - lo) * (a - lo) / (g0 - lo) : a + (v - g0);
    if (v >= g1) return hi > g1 ? hi - (hi - v) * (hi - b) / (hi - g1) : b + (v - g1);
    return a + (v - g0) * (b - a) / (g1 - g0);
}

}  // namespace swf
