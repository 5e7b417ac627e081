/*
 * Measures and paints the notice band. paintMovieNotice gets its band from movieNoticeRect, and
 * both use noticeFont, kFlags and the same padding, so a change to one must be made in the other
 * or the text will not fit its band.
 */
#include "control/movie_notice_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace control {

namespace {

constexpr int kFlags = Qt::AlignCenter | Qt::TextWordWrap;

QFont noticeFont(const QPainter& painter, const QRectF& area) {
    QFont font = painter.font();
    // The text grows with the control: a height of 300 gives 13 pixels, below 198 it stays at 9
    // and above 396 at 18.
    font.setPixelSize(static_cast<int>(std::clamp(area.height() / 22.0, 9.0, 18.0)));
    return font;
}

}  // namespace

QRectF movieNoticeRect(QPainter& painter, const QRectF& area, const QString& message) {
    const QFont font = noticeFont(painter, area);
    const qreal pad = font.pixelSize() * 0.6;
    const QRectF text =
        QFontMetricsF(font).boundingRect(area.adjusted(pad, 0, -pad, 0), kFlags, message);
    // With 13 pixel type the padding is 7.8, so text 30 high makes a band of 45.6, never more than
    // the area's height.
    const qreal height = std::min(area.height(), text.height() + 2 * pad);
    return QRectF(area.left(), area.bottom() - height, area.width(), height);
}

void paintMovieNotice(QPainter& painter, const QRectF& area, const QString& message) {
    if (message.isEmpty()) return;
    painter.save();
    painter.setClipRect(area);
    const QRectF band = movieNoticeRect(painter, area, message);
    painter.fillRect(band, QColor::fromRgba(kNoticeBand));
    painter.setFont(noticeFont(painter, area));
    painter.setPen(QColor::fromRgba(kNoticeText));
    const qreal pad = painter.font().pixelSize() * 0.6;
    painter.drawText(band.adjusted(pad, 0, -pad, 0), kFlags, message);
    painter.restore();
}

}  // namespace control
