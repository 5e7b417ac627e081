#include "swf/render/nine_slice.h"

#include <QTransform>
#include <algorithm>
#include <cmath>

namespace swf::render {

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
    // The larger singular value of the placement's linear part.
    const double sum = placed.m11() * placed.m11() + placed.m12() * placed.m12() +
                       placed.m21() * placed.m21() + placed.m22() * placed.m22();
    const double det = placed.determinant();
    const double stretch =
        std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
    out.keepsStrokeAreas = false;
    for (PreparedItem& item : out.items) {
        item.strokeArea = QPainterPath();
        item.hasStrokeArea = false;
        item.path = map(placed.map(item.path));
        if (!item.seams.isEmpty()) item.seams = map(placed.map(item.seams));
        // Fills and the brushes of strokes keep their placement in the clip.
        item.fill.brush.setTransform(item.fill.brush.transform() * placed);
        if (item.stroke) {
            QBrush brush = item.pen.brush();
            brush.setTransform(brush.transform() * placed);
            item.pen.setBrush(brush);
            // The pen's width as the shape's own matrix scales it; the clip's scale is left
            // out where it draws (PaintContext::lineScale).
            item.pen.setWidthF(item.pen.widthF() * stretch);
        }
        item.fill.hasTinted = false;
    }
    const QRectF placedBounds = placed.mapRect(shape.bounds);
    out.bounds = QRectF(map(placedBounds.topLeft()), map(placedBounds.bottomRight()));
    return out;
}

}  // namespace swf::render
