#pragma once

// The picture of the movie the control shows: the renderer draws the player's display list into
// an image of the control's size in device pixels, so that a high-density screen gets one drawn
// pixel per screen pixel. The image is kept between frames and only the part of the stage that
// changed is drawn again into it; a new size, view or quality draws it all.

#include "control/movie_quality.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QTransform>

#include <cstdint>
#include <optional>

#include "swf/player/damage.h"
#include "swf/player/drawn_extent.h"

class QPainter;

namespace swf {
class Player;
class Renderer;
}  // namespace swf

namespace control {

class MovieFrame {
  public:
    // The largest picture kept, in device pixels; beyond it the movie is drawn straight to the
    // screen each time instead.
    static constexpr qint64 kMaxPixels = qint64{64} * 1024 * 1024;

    // Brings the picture up to date for a control of `logicalSize` at `devicePixelRatio`, with
    // `view` mapping stage twips to logical pixels. Returns false when the size is too large to
    // keep a picture of (or empty); the caller then draws directly.
    bool update(swf::Renderer& renderer, const swf::Player& player, const QTransform& view,
                QSize logicalSize, qreal devicePixelRatio, DrawQuality quality);
    // The picture, in device pixels, carrying its device pixel ratio.
    const QImage& image() const { return image_; }
    // The number of times the picture has been drawn, whole or in part.
    int drawings() const { return drawings_; }
    // The device pixels the last update may have changed (all of them after a whole drawing);
    // empty when it found nothing changed.
    QRect lastDrawn() const { return lastDrawn_; }
    void clear();
    // The next update draws again although the player has not changed: a video picture that
    // was being decoded has come.
    void redrawNext() { redraw_ = true; }

  private:
    void drawAll(swf::Renderer& renderer, const swf::Player& player, DrawQuality quality);

    QImage image_;
    swf::DamageTracker damage_;
    QRect lastDrawn_;
    std::uint64_t version_ = 0;
    QTransform view_;
    DrawQuality quality_ = DrawQuality::High;
    int drawings_ = 0;
    bool redraw_ = false;
    // Where the focus rectangle was drawn: it is no instance, so the damage never names it.
    std::optional<swf::Box> focusRect_;
};

// Draws the player's frame onto a painter: from the kept picture when there is one.
void drawMovie(QPainter& painter, MovieFrame& frame, swf::Renderer& renderer,
               const swf::Player& player, const QTransform& view, QSize logicalSize,
               qreal devicePixelRatio, DrawQuality quality);

}  // namespace control
