#include "swf/player/drawn_extent.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace swf {

Box Box::of(const Rect& r) {
    Box b;
    if (r.xMax < r.xMin || r.yMax < r.yMin) return b;
    b.add(r.xMin, r.yMin);
    b.add(r.xMax, r.yMax);
    return b;
}

void Box::add(double x, double y) {
    if (empty) {
        x0 = x1 = x;
        y0 = y1 = y;
        empty = false;
        return;
    }
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
}

void Box::unite(const Box& b) {
    if (b.empty) return;
    add(b.x0, b.y0);
    add(b.x1, b.y1);
}

Box Box::grown(double by) const {
    if (empty) return *this;
    Box b = *this;
    b.x0 -= by;
    b.y0 -= by;
    b.x1 += by;
    b.y1 += by;
    return b;
}

Box Box::mapped(const Matrix& m) const {
    Box out;
    if (empty) return out;
    for (const double x : {x0, x1})
        for (const double y : {y0, y1})
            out.add(m.scaleX * x + m.rotateSkew1 * y + m.translateX,
                    m.rotateSkew0 * x + m.scaleY * y + m.translateY);
    return out;
}

bool Box::intersects(const Box& b) const {
    return !empty && !b.empty && x0 <= b.x1 && b.x0 <= x1 && y0 <= b.y1 && b.y0 <= y1;
}

double stretchOf(const Matrix& m) {
    // The larger singular value of [[a c] [b d]]: sqrt((s + sqrt(s^2 - 4 det^2)) / 2) with s
    // the sum of the squares.
    const double a = m.scaleX, b = m.rotateSkew0, c = m.rotateSkew1, d = m.scaleY;
    const double s = a * a + b * b + c * c + d * d, det = a * d - b * c;
    return std::sqrt((s + std::sqrt(std::max(0.0, s * s - 4 * det * det))) / 2);
}

namespace {

void addEdges(Box& box, const Shape& shape) {
    for (const ShapeRecord& r : shape.records) {
        if (r.type == ShapeRecord::Type::StyleChange) {
            if (r.flags & ShapeRecord::kMoveTo) box.add(r.x, r.y);
        } else {
            box.add(r.x, r.y);
            if (r.type == ShapeRecord::Type::Curve) box.add(r.anchorX, r.anchorY);
        }
    }
}

// Half the width a stroke covers, beyond its path: square caps and miter joins stick out
// further than half the line.
double strokeReach(const LineStyle& l) {
    const double corner = l.join == JoinStyle::Miter ? std::max(1.0, l.miterLimit) : 1.0;
    return l.width / 2.0 * std::max(corner, std::sqrt(2.0));
}

void addLine(DrawnExtent& e, const LineStyle& l) {
    // A line scaling along one axis only still scales with the instance.
    double& reach = l.noHScale && l.noVScale ? e.fixedHalfLine : e.scaledHalfLine;
    reach = std::max(reach, strokeReach(l));
}

DrawnExtent extentOf(const Definition& d) {
    DrawnExtent e;
    if (const auto* s = std::get_if<ShapeDefinition>(&d)) {
        e.box = Box::of(s->bounds);
        addEdges(e.box, s->shape);
        for (const StyleTable& t : s->shape.styles)
            for (const LineStyle& l : t.lines) addLine(e, l);
    } else if (const auto* m = std::get_if<MorphShapeDefinition>(&d)) {
        // Every ratio's points lie between their start and end points.
        e.box = Box::of(m->startBounds);
        e.box.unite(Box::of(m->endBounds));
        addEdges(e.box, m->startEdges);
        addEdges(e.box, m->endEdges);
        for (const MorphLineStyle& l : m->lines) {
            addLine(e, l.start);
            addLine(e, l.end);
        }
    } else if (const auto* t = std::get_if<TextDefinition>(&d)) {
        // Glyphs may stick out of the text's bounds by up to their height.
        double tallest = 0;
        for (const TextRecord& r : t->records)
            if (r.height) tallest = std::max(tallest, double(*r.height));
        e.box = Box::of(t->bounds).grown(tallest).mapped(t->matrix);
    } else if (const auto* f = std::get_if<EditTextDefinition>(&d)) {
        // A field draws inside its bounds, its border on them.
        e.box = Box::of(f->bounds).grown(40);
    } else if (const auto* b = std::get_if<BitmapDefinition>(&d)) {
        if (b->width == 0 || b->height == 0) {
            e.kind = DrawnExtent::Kind::Unknown;
        } else {
            e.box.add(0, 0);
            e.box.add(b->width * 20.0, b->height * 20.0);
        }
    } else if (const auto* v = std::get_if<VideoStreamDefinition>(&d)) {
        if (v->width == 0 || v->height == 0) e.kind = DrawnExtent::Kind::Unknown;
        e.box.add(0, 0);
        e.box.add(v->width * 20.0, v->height * 20.0);
    } else if (std::holds_alternative<SpriteDefinition>(d) ||
               std::holds_alternative<ButtonDefinition>(d)) {
        e.kind = DrawnExtent::Kind::Container;
    }
    return e;
}

}  // namespace

DrawnExtent DrawnExtents::of(const Definition& definition) {
    // Only the movie's shapes are kept: they cost a walk over their edges and live as long as
    // the movie, where fields made by scripts die with their instance.
    if (!std::holds_alternative<ShapeDefinition>(definition) &&
        !std::holds_alternative<MorphShapeDefinition>(definition))
        return extentOf(definition);
    auto it = known_.find(&definition);
    if (it == known_.end()) it = known_.emplace(&definition, extentOf(definition)).first;
    return it->second;
}

}  // namespace swf
