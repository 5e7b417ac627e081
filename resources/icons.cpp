#include "resources/icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace resources {

namespace {
using Drawing = std::function<void(QPainter&)>;

// Icons are drawn on a 32-unit canvas and rendered at the usual sizes.
QIcon drawIcon(const Drawing& draw) {
    QIcon icon;
    for (int size : kIconSizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        draw(p);
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A film frame: dark rounded body with sprocket holes.
void filmStrip(QPainter& p, const QColor& body) {
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(2, 5, 28, 22), 3, 3);
    p.setBrush(QColor(240, 240, 240));
    for (int i = 0; i < 6; ++i) {
        p.drawRect(QRectF(4.5 + i * 4.2, 6.5, 2.2, 2));
        p.drawRect(QRectF(4.5 + i * 4.2, 23.5, 2.2, 2));
    }
}
}  // namespace

void drawFrameIcon(QPainter& p) {
    filmStrip(p, QColor(40, 44, 70));
    // A stylised Q whose tail is a spark.
    p.setPen(QPen(QColor(255, 190, 40), 3.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(9.5, 10, 12, 12));
    p.drawLine(QPointF(19, 19.5), QPointF(24, 24.5));
}

void drawMovieIcon(QPainter& p) {
    filmStrip(p, QColor(30, 90, 60));
    // A play triangle.
    QPainterPath play;
    play.moveTo(12, 10.5);
    play.lineTo(22.5, 16);
    play.lineTo(12, 21.5);
    play.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 250));
    p.drawPath(play);
}

QIcon frameIcon() {
    static const QIcon icon = drawIcon(drawFrameIcon);
    return icon;
}

QIcon movieIcon() {
    static const QIcon icon = drawIcon(drawMovieIcon);
    return icon;
}

QIcon supportIcon() {
    static const QIcon icon = drawIcon([](QPainter& p) {
        // A blue disc with a white "i".
        QLinearGradient shade(0, 2, 0, 30);
        shade.setColorAt(0, QColor(80, 140, 230));
        shade.setColorAt(1, QColor(20, 60, 150));
        p.setPen(QPen(QColor(10, 30, 90), 1));
        p.setBrush(shade);
        p.drawEllipse(QRectF(2, 2, 28, 28));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(14, 7, 4, 4));
        p.drawRoundedRect(QRectF(14, 13, 4, 12), 1.5, 1.5);
    });
    return icon;
}

QPixmap iconImage(const QIcon& icon) {
    return icon.pixmap(32, 32);
}

}  // namespace resources
