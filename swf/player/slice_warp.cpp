#include "swf/player/slice_warp.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "swf/player/display_list.h"
#include "swf/player/drawing.h"
#include "swf/player/text_field.h"

namespace swf {

namespace {

constexpr int kMaxBoundsNesting = 64;

Box boxOf(double x0, double y0, double x1, double y1) {
    Box b;
    b.add(x0, y0);
    b.add(x1, y1);
    return b;
}

Box boundsAt(const DisplayObject& o, int nesting) {
    const Definition* d = o.definition;
    if (!d || nesting > kMaxBoundsNesting) return {};
    if (const auto* s = std::get_if<ShapeDefinition>(d)) return Box::of(s->bounds);
    if (const auto* m = std::get_if<MorphShapeDefinition>(d)) {
        Box b = Box::of(m->startBounds);
        b.unite(Box::of(m->endBounds));
        return b;
    }
    if (const auto* t = std::get_if<TextDefinition>(d)) return Box::of(t->bounds).mapped(t->matrix);
    if (const auto* e = std::get_if<EditTextDefinition>(d))
        return Box::of(o.textField() ? o.textField()->bounds() : e->bounds);
    if (const BitmapSurface* attached = o.attachedBitmap())
        return boxOf(0, 0, std::max(0, attached->width()) * 20.0,
                     std::max(0, attached->height()) * 20.0);
    if (const auto* b = std::get_if<BitmapDefinition>(d))
        return b->width && b->height ? boxOf(0, 0, b->width * 20.0, b->height * 20.0) : Box{};
    if (const auto* v = std::get_if<VideoStreamDefinition>(d))
        return boxOf(0, 0, v->width * 20.0, v->height * 20.0);
    if (const std::optional<Rect>& scroll = o.scrollRect())
        return boxOf(0, 0, scroll->width(), scroll->height());
    Box out;
    if (const Drawing* drawing = o.drawing(); drawing && !drawing->empty())
        out = Box::of(drawing->bounds());
    if (const DisplayList* children = o.children())
        for (const DisplayObject& c : *children)
            out.unite(boundsAt(c, nesting + 1).mapped(c.matrix));
    return out;
}

}  // namespace

Box contentBounds(const DisplayObject& clip) {
    return boundsAt(clip, 0);
}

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
    return SliceWarp(contentBounds(clip), *grid, clip.xScale(), clip.yScale());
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
