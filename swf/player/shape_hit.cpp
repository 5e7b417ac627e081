#include "swf/player/shape_hit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace swf {
namespace {

// One edge with the styles on its two sides; a line has its control point at its middle.
struct Edge {
    double x0, y0, cx, cy, x1, y1;
    bool curve;
    // Fill slots (see FillSlots), 0 for none; the line style's width in twips, < 0 for none.
    std::uint32_t fill0, fill1;
    double lineWidth;
};

// Fill styles of every style table numbered in one run, so that windings fit one array.
class FillSlots {
  public:
    explicit FillSlots(const std::vector<StyleTable>& tables) {
        std::uint32_t next = 1;
        for (const StyleTable& t : tables) {
            first_.push_back(next);
            sizes_.push_back(t.fills.size());
            next += static_cast<std::uint32_t>(t.fills.size());
        }
        count_ = next;
    }
    explicit FillSlots(std::size_t fills) : first_{1}, sizes_{fills} {
        count_ = static_cast<std::uint32_t>(fills + 1);
    }
    // 0 for no fill or an index past the table.
    std::uint32_t slot(std::size_t table, std::uint16_t index) const {
        if (index == 0 || table >= first_.size() || index > sizes_[table]) return 0;
        return first_[table] + index - 1u;
    }
    std::uint32_t count() const { return count_; }

  private:
    std::vector<std::uint32_t> first_;
    std::vector<std::size_t> sizes_;
    std::uint32_t count_ = 1;
};

// Walks a shape's records as edges, calling `f(const Edge&)`; `lineWidth(table, index)` gives
// a line style's width (< 0 for none).
template <class LineWidth, class F>
void forEachEdge(const Shape& shape, const FillSlots& slots, LineWidth lineWidth, F&& f) {
    double px = 0, py = 0;
    std::size_t table = 0;
    std::uint32_t fill0 = 0, fill1 = 0;
    double width = -1;
    for (const ShapeRecord& r : shape.records) {
        switch (r.type) {
            case ShapeRecord::Type::StyleChange:
                if (r.flags & ShapeRecord::kNewStyles) {
                    table = r.styleTable;
                    fill0 = fill1 = 0;
                    width = -1;
                }
                if (r.flags & ShapeRecord::kMoveTo) px = r.x, py = r.y;
                if (r.flags & ShapeRecord::kFill0) fill0 = slots.slot(table, r.fill0);
                if (r.flags & ShapeRecord::kFill1) fill1 = slots.slot(table, r.fill1);
                if (r.flags & ShapeRecord::kLine) width = lineWidth(table, r.line);
                break;
            case ShapeRecord::Type::Line:
                f(Edge{px, py, (px + r.x) / 2, (py + r.y) / 2, double(r.x), double(r.y), false,
                       fill0, fill1, width});
                px = r.x, py = r.y;
                break;
            case ShapeRecord::Type::Curve:
                f(Edge{px, py, double(r.x), double(r.y), double(r.anchorX), double(r.anchorY), true,
                       fill0, fill1, width});
                px = r.anchorX, py = r.anchorY;
                break;
        }
    }
}

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// Adds the crossings of the edge with the ray from p towards +x to the windings of the fills
// on its two sides. A crossing counts on the half-open span [low, high) of y, so a ray
// through a vertex counts it once.
class Crossings {
  public:
    Crossings(HitPoint p, std::size_t slots) : p_(p), windings_(slots, 0) {}

    void add(const Edge& e) {
        if (e.fill0 == e.fill1) return;
        if (std::max({e.x0, e.cx, e.x1}) <= p_.x) return;
        if (std::min({e.y0, e.cy, e.y1}) > p_.y || std::max({e.y0, e.cy, e.y1}) < p_.y) return;
        if (!e.curve) {
            piece(e, e.x0, e.y0, e.x1, e.y1, 0, 1);
            return;
        }
        // Split at the extreme of y so that each piece runs one way.
        const double a = e.y0 - 2 * e.cy + e.y1;
        const double split = a != 0 ? (e.y0 - e.cy) / a : -1;
        if (split > 0 && split < 1) {
            const double sx = at(e.x0, e.cx, e.x1, split), sy = at(e.y0, e.cy, e.y1, split);
            piece(e, e.x0, e.y0, sx, sy, 0, split);
            piece(e, sx, sy, e.x1, e.y1, split, 1);
        } else {
            piece(e, e.x0, e.y0, e.x1, e.y1, 0, 1);
        }
    }

    bool inside(bool windingRule) const {
        for (std::size_t i = 1; i < windings_.size(); ++i) {
            const int w = windings_[i];
            if (windingRule ? w != 0 : (w & 1) != 0) return true;
        }
        return false;
    }

  private:
    static double at(double a, double c, double b, double t) {
        const double u = 1 - t;
        return u * u * a + 2 * u * t * c + t * t * b;
    }

    // A piece of an edge, monotonic in y, from (ax, ay) at t0 to (bx, by) at t1.
    void piece(const Edge& e, double ax, double ay, double bx, double by, double t0, double t1) {
        int direction;
        if (ay <= p_.y && p_.y < by) {
            direction = 1;
        } else if (by <= p_.y && p_.y < ay) {
            direction = -1;
        } else {
            return;
        }
        double x;
        if (!e.curve) {
            x = ax + (p_.y - ay) * (bx - ax) / (by - ay);
        } else {
            x = curveXAt(e, t0, t1);
        }
        if (x <= p_.x) return;
        windings_[e.fill1] += direction;
        windings_[e.fill0] -= direction;
    }

    // x where a curve piece monotonic in y between t0 and t1 meets the ray's y.
    double curveXAt(const Edge& e, double t0, double t1) const {
        const double a = e.y0 - 2 * e.cy + e.y1;
        const double b = 2 * (e.cy - e.y0);
        const double c = e.y0 - p_.y;
        double t;
        if (std::abs(a) < 1e-9) {
            t = b != 0 ? -c / b : t0;
        } else {
            const double root = std::sqrt(std::max(0.0, b * b - 4 * a * c));
            const double r1 = (-b + root) / (2 * a), r2 = (-b - root) / (2 * a);
            auto distance = [&](double r) { return r < t0 ? t0 - r : r > t1 ? r - t1 : 0.0; };
            t = distance(r1) <= distance(r2) ? r1 : r2;
        }
        t = std::clamp(t, t0, t1);
        return at(e.x0, e.cx, e.x1, t);
    }

    HitPoint p_;
    std::vector<int> windings_;
};

double segmentDistanceSquared(HitPoint p, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double length = dx * dx + dy * dy;
    double t = length > 0 ? ((p.x - ax) * dx + (p.y - ay) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = ax + t * dx - p.x, ey = ay + t * dy - p.y;
    return ex * ex + ey * ey;
}

bool onStroke(const Edge& e, HitPoint p, const ShapeHitOptions& options) {
    if (e.lineWidth < 0) return false;
    const double half = std::max(e.lineWidth * options.strokeScale, options.minStrokeWidth) / 2;
    if (p.x < std::min({e.x0, e.cx, e.x1}) - half || p.x > std::max({e.x0, e.cx, e.x1}) + half ||
        p.y < std::min({e.y0, e.cy, e.y1}) - half || p.y > std::max({e.y0, e.cy, e.y1}) + half)
        return false;
    const double limit = half * half;
    if (!e.curve) return segmentDistanceSquared(p, e.x0, e.y0, e.x1, e.y1) <= limit;
    constexpr int kPieces = 16;
    double ax = e.x0, ay = e.y0;
    for (int i = 1; i <= kPieces; ++i) {
        const double t = double(i) / kPieces, u = 1 - t;
        const double bx = u * u * e.x0 + 2 * u * t * e.cx + t * t * e.x1;
        const double by = u * u * e.y0 + 2 * u * t * e.cy + t * t * e.y1;
        if (segmentDistanceSquared(p, ax, ay, bx, by) <= limit) return true;
        ax = bx, ay = by;
    }
    return false;
}

// The widest stroke a shape has, to widen its bounds test.
double widestLine(const Shape& shape) {
    double widest = 0;
    for (const StyleTable& t : shape.styles)
        for (const LineStyle& l : t.lines) widest = std::max(widest, double(l.width));
    return widest;
}

// A point of a shape where a nine-sliced clip draws it (see ShapeHitOptions::slice).
HitPoint sliced(const SliceWarp& warp, double x, double y) {
    return {warp.mapX(x) * warp.scaleX(), warp.mapY(y) * warp.scaleY()};
}

HitPoint warped(const ShapeHitOptions& o, double x, double y) {
    const Matrix& m = o.placed;
    return sliced(*o.slice, m.scaleX * x + m.rotateSkew1 * y + m.translateX,
                  m.rotateSkew0 * x + m.scaleY * y + m.translateY);
}

Edge warped(const ShapeHitOptions& o, Edge e) {
    const HitPoint a = warped(o, e.x0, e.y0), b = warped(o, e.x1, e.y1);
    // A line stays straight between its warped ends, as the renderer draws it.
    const HitPoint c = e.curve ? warped(o, e.cx, e.cy) : HitPoint{(a.x + b.x) / 2, (a.y + b.y) / 2};
    e.x0 = a.x, e.y0 = a.y, e.cx = c.x, e.cy = c.y, e.x1 = b.x, e.y1 = b.y;
    return e;
}

bool nearBounds(const Rect& r, HitPoint p, double margin, const ShapeHitOptions& options) {
    double x0 = r.xMin, y0 = r.yMin, x1 = r.xMax, y1 = r.yMax;
    if (options.slice) {
        // The warp keeps each axis in order, so the box's image is the box of its corners'.
        Box placed = Box::of(r).mapped(options.placed);
        if (placed.empty) return false;
        const HitPoint lo = sliced(*options.slice, placed.x0, placed.y0);
        const HitPoint hi = sliced(*options.slice, placed.x1, placed.y1);
        x0 = lo.x, y0 = lo.y, x1 = hi.x, y1 = hi.y;
    }
    return p.x >= x0 - margin && p.x <= x1 + margin && p.y >= y0 - margin && p.y <= y1 + margin;
}

template <class Edges>
bool edgesContain(Edges&& forEach, std::size_t fillSlots, HitPoint p,
                  const ShapeHitOptions& options) {
    Crossings crossings(p, fillSlots);
    bool stroked = false;
    forEach([&](const Edge& original) {
        if (stroked) return;
        const Edge e = options.slice ? warped(options, original) : original;
        if (options.strokes && onStroke(e, p, options)) {
            stroked = true;
            return;
        }
        crossings.add(e);
    });
    return stroked || crossings.inside(options.windingRule);
}

}  // namespace

bool contains(const Rect& r, HitPoint p) {
    return p.x >= r.xMin && p.x <= r.xMax && p.y >= r.yMin && p.y <= r.yMax;
}

bool shapeContains(const Shape& shape, const Rect& bounds, HitPoint p,
                   const ShapeHitOptions& options, HitBudget& budget) {
    const double margin =
        options.strokes ? std::max(widestLine(shape) * options.strokeScale, options.minStrokeWidth)
                        : 0;
    if (!nearBounds(bounds, p, margin, options)) return false;
    if (!budget.spend(shape.records.size())) return contains(bounds, p);
    const FillSlots slots(shape.styles);
    auto lineWidth = [&](std::size_t table, std::uint16_t index) {
        if (index == 0 || table >= shape.styles.size() || index > shape.styles[table].lines.size())
            return -1.0;
        return double(shape.styles[table].lines[index - 1u].width);
    };
    auto forEach = [&](auto&& f) { forEachEdge(shape, slots, lineWidth, f); };
    return edgesContain(forEach, slots.count(), p, options);
}

bool shapeContains(const ShapeDefinition& shape, HitPoint p, ShapeHitOptions options,
                   HitBudget& budget) {
    options.windingRule = shape.usesFillWindingRule;
    return shapeContains(shape.shape, shape.bounds, p, options, budget);
}

bool morphContains(const MorphShapeDefinition& morph, std::uint16_t ratio, HitPoint p,
                   const ShapeHitOptions& options, HitBudget& budget) {
    const double t = ratio / 65535.0;
    Rect bounds;
    bounds.xMin = std::int32_t(std::floor(lerp(morph.startBounds.xMin, morph.endBounds.xMin, t)));
    bounds.xMax = std::int32_t(std::ceil(lerp(morph.startBounds.xMax, morph.endBounds.xMax, t)));
    bounds.yMin = std::int32_t(std::floor(lerp(morph.startBounds.yMin, morph.endBounds.yMin, t)));
    bounds.yMax = std::int32_t(std::ceil(lerp(morph.startBounds.yMax, morph.endBounds.yMax, t)));
    double widest = 0;
    for (const MorphLineStyle& l : morph.lines)
        widest = std::max(widest, lerp(l.start.width, l.end.width, t));
    const double margin =
        options.strokes ? std::max(widest * options.strokeScale, options.minStrokeWidth) : 0;
    if (!nearBounds(bounds, p, margin, options)) return false;
    if (!budget.spend(morph.startEdges.records.size() + morph.endEdges.records.size()))
        return contains(bounds, p);

    // The styles live in the morph's own tables.
    const FillSlots slots(morph.fills.size());
    auto lineWidth = [&](std::size_t, std::uint16_t index) {
        if (index == 0 || index > morph.lines.size()) return -1.0;
        const MorphLineStyle& l = morph.lines[index - 1u];
        return lerp(l.start.width, l.end.width, t);
    };
    std::vector<Edge> start, end;
    forEachEdge(morph.startEdges, slots, lineWidth, [&](const Edge& e) { start.push_back(e); });
    // The end shape's records carry no styles of their own; its edges pair with the start's.
    forEachEdge(morph.endEdges, slots, lineWidth, [&](const Edge& e) { end.push_back(e); });
    const bool paired = start.size() == end.size();
    auto forEach = [&](auto&& f) {
        for (std::size_t i = 0; i < start.size(); ++i) {
            Edge e = start[i];
            if (paired) {
                const Edge& b = end[i];
                e.x0 = lerp(e.x0, b.x0, t), e.y0 = lerp(e.y0, b.y0, t);
                e.cx = lerp(e.cx, b.cx, t), e.cy = lerp(e.cy, b.cy, t);
                e.x1 = lerp(e.x1, b.x1, t), e.y1 = lerp(e.y1, b.y1, t);
                e.curve = e.curve || b.curve;
            }
            f(e);
        }
    };
    return edgesContain(forEach, slots.count(), p, options);
}

}  // namespace swf
