#pragma once

// The picture of the movie the control shows: the renderer draws the player's display list into
// an image of the control's size in device pixels, so that a high-density screen gets one drawn
// pixel per screen pixel; the image is drawn again only when something it shows has changed.

#include "control/movie_quality.h"

#include <QImage>
#include <QSize>
#include <QTransform>

#include <cstdint>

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
    // The number of times the picture has been drawn.
    int drawings() const { return drawings_; }
    void clear();
    // The next update draws again although the player has not changed: a video picture that
    // was being decoded has come.
    void redrawNext() { redraw_ = true; }

  private:
    QImage image_;
    std::uint64_t version_ = 0;
    QTransform view_;
    DrawQuality quality_ = DrawQuality::High;
    int drawings_ = 0;
    bool redraw_ = false;
};

// Draws the player's frame onto a painter: from the kept picture when there is one.
void drawMovie(QPainter& painter, MovieFrame& frame, swf::Renderer& renderer,
               const swf::Player& player, const QTransform& view, QSize logicalSize,
               qreal devicePixelRatio, DrawQuality quality);

}  // namespace control
