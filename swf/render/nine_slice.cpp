#include "swf/render/nine_slice.h"

#include <QTransform>
#include <algorithm>
#include <cmath>

namespace swf::render {

NineSlice::NineSlice(const QRectF& bounds, const QRectF& grid, double scaleX, double scaleY) {
    x_.set(bounds.left(), grid.left(), grid.right(), bounds.right(), scaleX);
    y_.set(bounds.top(), grid.top(), grid.bottom(), bounds.bottom(), scaleY);
}

void NineSlice::Axis::set(double lo_, double g0_, double g1_, double hi_, double scale) {
    scale = std::abs(scale);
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

double NineSlice::Axis::map(double v) const {
    if (!warps) return v;
    if (v <= g0) return g0 > lo ? lo + (v - lo) * (a - lo) / (g0 - lo) : a + (v - g0);
    if (v >= g1) return hi > g1 ? hi - (hi - v) * (hi - b) / (hi - g1) : b + (v - g1);
    return a + (v - g0) * (b - a) / (g1 - g0);
}

QPainterPath NineSlice::map(const QPainterPath& path) const {
    QPainterPath out = path;
    for (int i = 0; i < out.elementCount(); ++i) {
        const QPointF p = map(QPointF(out.elementAt(i)));
        out.setElementPositionAt(i, p.x(), p.y());
    }
    return out;
}

PreparedShape NineSlice::map(const PreparedShape& shape, const QTransform& placed) const {
    PreparedShape out = shape;
    for (PreparedItem& item : out.items) {
        item.path = map(placed.map(item.path));
        if (!item.seams.isEmpty()) item.seams = map(placed.map(item.seams));
        // Fills keep their brushes' placement in the clip.
        if (!item.stroke) item.fill.brush.setTransform(item.fill.brush.transform() * placed);
        item.fill.hasTinted = false;
    }
    const QRectF placedBounds = placed.mapRect(shape.bounds);
    out.bounds = QRectF(map(placedBounds.topLeft()), map(placedBounds.bottomRight()));
    return out;
}

}  // namespace swf::render
