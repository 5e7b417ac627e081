#include "resources/cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace resources {

namespace {
// The hand's outline on the 32 x 32 grid: the index finger points up from the palm, three bent
// fingers to its right, the thumb to its left, and a cuff at the wrist.
QPainterPath handOutline() {
    QPainterPath index;
    index.addRoundedRect(QRectF(10, 4, 5, 15), 2.5, 2.5);
    QPainterPath fingers;
    fingers.addRoundedRect(QRectF(14, 11, 4.5, 9), 2, 2);
    fingers.addRoundedRect(QRectF(18, 12, 4.5, 9), 2, 2);
    fingers.addRoundedRect(QRectF(22, 14, 4, 8), 2, 2);
    QPainterPath thumb;
    thumb.moveTo(10.5, 17);
    thumb.lineTo(6.5, 14.5);
    thumb.quadTo(3.5, 14, 4.5, 17.5);
    thumb.lineTo(9, 24);
    thumb.closeSubpath();
    QPainterPath palm;
    palm.addRoundedRect(QRectF(8, 16, 18.5, 10), 3, 3);
    QPainterPath cuff;
    cuff.addRect(QRectF(10, 25.5, 14, 4.5));
    return index.united(fingers).united(thumb).united(palm).united(cuff);
}
}  // namespace

QImage handCursorImage() {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.1));
    p.setBrush(Qt::white);
    p.drawPath(handOutline());
    // Creases between the bent fingers and across the cuff.
    p.setPen(QPen(Qt::black, 0.9));
    p.drawLine(QPointF(18.2, 14), QPointF(18.2, 18));
    p.drawLine(QPointF(22.2, 15.5), QPointF(22.2, 19));
    p.drawLine(QPointF(10, 25.5), QPointF(24, 25.5));
    return image;
}

QCursor handCursor() {
    return QCursor(QPixmap::fromImage(handCursorImage()), kHandHotSpot.x(), kHandHotSpot.y());
}

}  // namespace resources
