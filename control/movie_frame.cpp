#include "control/movie_frame.h"

#include "swf/player/player.h"
#include "swf/render/renderer.h"

#include <QPainter>

#include <cmath>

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
    const bool stale = image_.size() != device || image_.devicePixelRatio() != ratio ||
                       version_ != player.version() || view_ != deviceView || quality_ != quality ||
                       drawings_ == 0 || redraw_;
    if (!stale) return true;
    redraw_ = false;
    if (image_.size() != device) image_ = QImage(device, QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(1.0);
    {
        QPainter painter(&image_);
        renderer.draw(painter, player, deviceView, quality);
    }
    image_.setDevicePixelRatio(ratio);
    version_ = player.version();
    view_ = deviceView;
    quality_ = quality;
    ++drawings_;
    return true;
}

void MovieFrame::clear() {
    image_ = QImage();
    drawings_ = 0;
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
