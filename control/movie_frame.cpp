#include "control/movie_frame.h"

#include "swf/player/player.h"
#include "swf/render/renderer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace control {

bool MovieFrame::update(swf::Renderer& renderer, const swf::Player& player, const QTransform& view,
                        QSize logicalSize, qreal devicePixelRatio, DrawQuality quality) {
    const qreal ratio =
        devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1.0;
    const QSize device(static_cast<int>(std::ceil(logicalSize.width() * ratio)),
                       static_cast<int>(std::ceil(logicalSize.height() * ratio)));
    if (device.isEmpty() || qint64{device.width()} * device.height() > kMaxPixels) {
        clear();
        return false;
    }
    const QTransform deviceView = view * QTransform::fromScale(ratio, ratio);
    const bool newView = image_.size() != device || image_.devicePixelRatio() != ratio ||
                         view_ != deviceView || quality_ != quality || drawings_ == 0 || redraw_;
    lastDrawn_ = QRect();
    if (!newView && version_ == player.version()) return true;
    redraw_ = false;
    if (image_.size() != device) image_ = QImage(device, QImage::Format_ARGB32_Premultiplied);
    view_ = deviceView;
    quality_ = quality;
    version_ = player.version();
    image_.setDevicePixelRatio(1.0);
    const swf::Damage damage = damage_.update(player);
    const std::optional<swf::Box> focusRect = player.focusRect();
    const bool focusMoved = focusRect != focusRect_;
    focusRect_ = focusRect;
    if (newView || damage.everything || focusMoved) {
        drawAll(renderer, player, quality);
    } else if (!damage.none()) {
        // Qt steps a gradient's colour along each span from where the span starts, so a span
        // cut short on the left comes out a level or two off: what is drawn again spans the
        // picture's width, every span starting where a whole drawing starts it.
        std::vector<std::pair<int, int>> rows;  // top, bottom (exclusive)
        for (const swf::Rect& stage : damage.areas) {
            // A pixel more all round for the anti-aliased edges.
            const int grow = 1 + damage.devicePixels;
            const QRect area =
                deviceView.mapRect(QRectF(stage.xMin, stage.yMin, stage.width(), stage.height()))
                    .toAlignedRect()
                    .adjusted(-grow, -grow, grow, grow)
                    .intersected(image_.rect());
            if (area.isEmpty()) continue;
            lastDrawn_ |= area;
            rows.push_back({area.top(), area.bottom() + 1});
        }
        std::sort(rows.begin(), rows.end());
        QPainter painter(&image_);
        for (std::size_t i = 0; i < rows.size();) {
            auto [top, bottom] = rows[i];
            for (++i; i < rows.size() && rows[i].first <= bottom; ++i)
                bottom = std::max(bottom, rows[i].second);
            renderer.drawArea(painter, player, deviceView, quality,
                              QRect(0, top, image_.width(), bottom - top));
        }
        if (!lastDrawn_.isEmpty()) ++drawings_;
    }
    image_.setDevicePixelRatio(ratio);
    return true;
}

void MovieFrame::drawAll(swf::Renderer& renderer, const swf::Player& player, DrawQuality quality) {
    {
        QPainter painter(&image_);
        renderer.draw(painter, player, view_, quality);
    }
    lastDrawn_ = image_.rect();
    ++drawings_;
}

void MovieFrame::clear() {
    image_ = QImage();
    drawings_ = 0;
    damage_.reset();
}

void drawMovie(QPainter& painter, MovieFrame& frame, swf::Renderer& renderer,
               const swf::Player& player, const QTransform& view, QSize logicalSize,
               qreal devicePixelRatio, DrawQuality quality) {
    if (frame.update(renderer, player, view, logicalSize, devicePixelRatio, quality)) {
        painter.drawImage(QPointF(0, 0), frame.image());
        return;
    }
    if (logicalSize.isEmpty()) return;
    // Too large to keep: draw in the painter's own (logical) coordinates.
    painter.save();
    renderer.draw(painter, player, view, quality);
    painter.restore();
}

}  // namespace control
