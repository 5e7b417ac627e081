#include "control/load_progress_painter.h"

#include "control/movie_fetch_size.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace control {

namespace {

constexpr qreal kLargestText = 18.0;  // pixels
constexpr qreal kSmallestText = 7.0;

QFont textFont(const QPainter& painter, qreal pixelSize) {
    QFont font = painter.font();
    font.setPixelSize(std::max(1, static_cast<int>(pixelSize)));
    return font;
}

}  // namespace

QString loadProgressText(qint64 received, qint64 total) {
    if (total >= 0)
        return QStringLiteral("Loading: %1 of %2").arg(byteSizeText(received), byteSizeText(total));
    return QStringLiteral("Loading: %1 received").arg(byteSizeText(received));
}

QRectF loadProgressBarRect(const QRectF& area) {
    qreal width = std::min(area.width() * 0.7, 480.0);
    qreal height = std::clamp(area.height() * 0.05, 3.0, 18.0);
    height = std::min(height, area.height());
    return QRectF(area.center().x() - width / 2, area.center().y() - height / 2, width, height);
}

void paintLoadProgress(QPainter& painter, const QRectF& area, qint64 received, qint64 total) {
    painter.save();
    painter.setClipRect(area);
    painter.fillRect(area, QColor::fromRgba(kLoadBackground));
    const QRectF bar = loadProgressBarRect(area);
    painter.fillRect(bar, QColor::fromRgba(kLoadBarTrack));
    if (total > 0) {
        qreal fraction =
            std::clamp(static_cast<qreal>(received) / static_cast<qreal>(total), 0.0, 1.0);
        painter.fillRect(QRectF(bar.topLeft(), QSizeF(bar.width() * fraction, bar.height())),
                         QColor::fromRgba(kLoadBarFill));
    } else if (total < 0) {
        // No known end: hatching says "working" without claiming a share.
        painter.fillRect(bar, QBrush(QColor::fromRgba(kLoadBarFill), Qt::BDiagPattern));
    }

    const QString text = loadProgressText(received, total);
    const qreal above = bar.top() - area.top();
    const qreal pixelSize = std::min({kLargestText, above * 0.6, area.width() / 12.0});
    if (pixelSize >= kSmallestText) {
        painter.setFont(textFont(painter, pixelSize));
        QFontMetricsF metrics(painter.font());
        const qreal gap = pixelSize * 0.5;
        QRectF textRect(area.left(), bar.top() - gap - metrics.height(), area.width(),
                        metrics.height());
        painter.setPen(QColor::fromRgba(kLoadText));
        painter.drawText(textRect, Qt::AlignCenter,
                         metrics.elidedText(text, Qt::ElideRight, area.width()));
    }
    painter.restore();
}

void paintLoadFailure(QPainter& painter, const QRectF& area, const QString& message) {
    painter.save();
    painter.setClipRect(area);
    painter.fillRect(area, QColor::fromRgba(kLoadBackground));
    const qreal margin = std::min(area.width(), area.height()) * 0.06;
    const QRectF box = area.adjusted(margin, margin, -margin, -margin);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;

    // Shrink until the wrapped message fits; below the smallest size it is clipped instead.
    qreal pixelSize = std::min(kLargestText, std::max(kSmallestText, box.height() / 3.0));
    for (; pixelSize > kSmallestText; pixelSize -= 1.0) {
        QFontMetricsF metrics(textFont(painter, pixelSize));
        QRectF needed = metrics.boundingRect(box, flags, message);
        if (needed.width() <= box.width() && needed.height() <= box.height()) break;
    }
    painter.setFont(textFont(painter, pixelSize));
    painter.setPen(QColor::fromRgba(kLoadText));
    painter.drawText(box, flags, message);
    painter.restore();
}

}  // namespace control
