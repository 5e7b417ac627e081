/*
 * Builds the in-between shape of a morph for a ratio from 0 (start) to 65535 (end). Fills and
 * lines are blended into a single style table; then the start shape's records are walked while an
 * index follows the end shape, pairing the edges of the two in order. A pen for each shape tracks
 * its current point, which a straight edge needs to get a control point when its partner is a
 * curve.
 */
#include "swf/render/morph_shape.h"

#include <algorithm>
#include <cmath>

namespace swf::render {

namespace {

double mix(double a, double b, double t) {
    return a + (b - a) * t;
}
std::int32_t mixInt(std::int32_t a, std::int32_t b, double t) {
    return std::int32_t(std::lround(mix(a, b, t)));
}
std::uint8_t mixByte(std::uint8_t a, std::uint8_t b, double t) {
    // The long literals match what lround() returns, as std::clamp takes one type for all its
    // arguments.
    return std::uint8_t(std::clamp(std::lround(mix(a, b, t)), 0L, 255L));
}
Rgba mixColor(const Rgba& a, const Rgba& b, double t) {
    return {mixByte(a.r, b.r, t), mixByte(a.g, b.g, t), mixByte(a.b, b.b, t), mixByte(a.a, b.a, t)};
}
Matrix mixMatrix(const Matrix& a, const Matrix& b, double t) {
    return {mix(a.scaleX, b.scaleX, t),
            mix(a.rotateSkew0, b.rotateSkew0, t),
            mix(a.rotateSkew1, b.rotateSkew1, t),
            mix(a.scaleY, b.scaleY, t),
            mixInt(a.translateX, b.translateX, t),
            mixInt(a.translateY, b.translateY, t)};
}

struct Pen {
    std::int32_t x = 0, y = 0;
};

// One edge as absolute points; a straight edge carries its midpoint as control point.
struct EdgePoints {
    bool curve = false;
    std::int32_t cx = 0, cy = 0, ax = 0, ay = 0;
};

// In a curve record x and y are the control point, in a line record the end point. A line from (0,
// 0) to (100, 40) gets the control point (50, 20), which as a curve is still straight.
EdgePoints edgeFrom(const ShapeRecord& r, const Pen& pen) {
    if (r.type == ShapeRecord::Type::Curve) return {true, r.x, r.y, r.anchorX, r.anchorY};
    return {false, (pen.x + r.x) / 2, (pen.y + r.y) / 2, r.x, r.y};
}

}  // namespace

FillStyle interpolateFill(const FillStyle& a, const FillStyle& b, double t) {
    // What is not blended below stays as in the start style.
    FillStyle out = a;
    out.color = mixColor(a.color, b.color, t);
    out.matrix = mixMatrix(a.matrix, b.matrix, t);
    out.gradient.focalPoint = mix(a.gradient.focalPoint, b.gradient.focalPoint, t);
    // Stops pair up by index and the surplus of the longer list is dropped: 4 against 3 leaves 3.
    const std::size_t n = std::min(a.gradient.stops.size(), b.gradient.stops.size());
    out.gradient.stops.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        out.gradient.stops[i].ratio =
            mixByte(a.gradient.stops[i].ratio, b.gradient.stops[i].ratio, t);
        out.gradient.stops[i].color =
            mixColor(a.gradient.stops[i].color, b.gradient.stops[i].color, t);
    }
    return out;
}

LineStyle interpolateLine(const LineStyle& a, const LineStyle& b, double t) {
    LineStyle out = a;
    out.width = std::uint16_t(std::clamp(std::lround(mix(a.width, b.width, t)), 0L, 65535L));
    out.color = mixColor(a.color, b.color, t);
    // Unless both ends have a fill, the line keeps what the start has.
    if (a.fill && b.fill) out.fill = interpolateFill(*a.fill, *b.fill, t);
    return out;
}

Shape interpolateMorph(const MorphShapeDefinition& m, std::uint16_t ratio) {
    const double t = ratio / 65535.0;
    Shape out;
    StyleTable& table = out.styles.emplace_back();
    for (const auto& f : m.fills) table.fills.push_back(interpolateFill(f.start, f.end, t));
    for (const auto& l : m.lines) table.lines.push_back(interpolateLine(l.start, l.end, t));

    const auto& start = m.startEdges.records;
    const auto& end = m.endEdges.records;
    std::size_t j = 0;
    Pen startPen, endPen;
    // The end shape holds move-to records where the start shape has them; its other style
    // changes carry nothing.
    auto takeEndStyleChanges = [&] {
        while (j < end.size() && end[j].type == ShapeRecord::Type::StyleChange) {
            if (end[j].flags & ShapeRecord::kMoveTo) endPen = {end[j].x, end[j].y};
            ++j;
        }
    };
    for (const ShapeRecord& r : start) {
        ShapeRecord o = r;
        if (r.type == ShapeRecord::Type::StyleChange) {
            o.flags &= ~ShapeRecord::kNewStyles;  // morphs have one style table
            if (r.flags & ShapeRecord::kMoveTo) {
                startPen = {r.x, r.y};
                // Brings endPen to the matching move before the two positions are blended;
                // otherwise the start's new origin would be mixed with the end shape's old point.
                takeEndStyleChanges();
                o.x = mixInt(startPen.x, endPen.x, t);
                o.y = mixInt(startPen.y, endPen.y, t);
            }
            out.records.push_back(o);
            continue;
        }
        // Leaves j on an edge or at the end of the records.
        takeEndStyleChanges();
        if (j >= end.size()) break;  // the end shape has fewer edges: stop at what pairs up
        const EdgePoints a = edgeFrom(r, startPen), b = edgeFrom(end[j], endPen);
        ++j;
        if (a.curve || b.curve) {
            o.type = ShapeRecord::Type::Curve;
            o.x = mixInt(a.cx, b.cx, t);
            o.y = mixInt(a.cy, b.cy, t);
            o.anchorX = mixInt(a.ax, b.ax, t);
            o.anchorY = mixInt(a.ay, b.ay, t);
        } else {
            o.type = ShapeRecord::Type::Line;
            o.x = mixInt(a.ax, b.ax, t);
            o.y = mixInt(a.ay, b.ay, t);
        }
        // The pens follow the unblended end points, because the next edge's midpoint is taken
        // within its own shape.
        startPen = {a.ax, a.ay};
        endPen = {b.ax, b.ay};
        out.records.push_back(o);
    }
    return out;
}

}  // namespace swf::render
