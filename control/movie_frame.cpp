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
        std::vector<QRect> areas;
        for (const swf::Rect& stage : damage.areas) {
            // A pixel more all round for the anti-aliased edges.
            const int grow = 1 + damage.devicePixels;
            QRect area =
                deviceView.mapRect(QRectF(stage.xMin, stage.yMin, stage.width(), stage.height()))
                    .toAlignedRect()
                    .adjusted(-grow, -grow, grow, grow)
                    .intersected(image_.rect());
            if (area.isEmpty()) continue;
            // Areas that overlap once on the device are drawn as one.
            for (auto it = areas.begin(); it != areas.end();) {
                if (it->intersects(area)) {
                    area |= *it;
                    areas.erase(it);
                    it = areas.begin();
                } else {
                    ++it;
                }
            }
            areas.push_back(area);
        }
        QPainter painter(&image_);
        for (const QRect& area : areas) {
            renderer.drawArea(painter, player, deviceView, quality, area);
            lastDrawn_ |= area;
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
