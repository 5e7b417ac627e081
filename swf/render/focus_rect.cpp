#include "swf/render/focus_rect.h"

#include <QPainter>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>

#include "swf/player/player.h"

namespace swf::render {

void drawFocusRect(QPainter& painter, const Player& player, const QTransform& view) {
    const auto box = player.focusRect();
    if (!box) return;
    const QRectF device =
        view.mapRect(QRectF(box->x0, box->y0, box->x1 - box->x0, box->y1 - box->y0));
    if (!device.isValid() || !std::isfinite(device.width()) || !std::isfinite(device.height()))
        return;
    // Two device pixels wide, inside what the view can show.
    const qreal limit = 1e6;
    const QRectF shown = device.intersected(QRectF(-limit, -limit, 2 * limit, 2 * limit));
    painter.save();
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QPen pen(QColor(255, 255, 0));
    pen.setWidth(2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(shown.adjusted(1, 1, -1, -1));
    painter.restore();
}

}  // namespace swf::render
