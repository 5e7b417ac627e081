#pragma once

// Bounds on what drawing one picture may cost, whatever the movie holds.
//
// Each object is charged an estimate of its work before it draws: the device pixels it covers
// (weighted by how its fill is painted), the path elements it rasterizes, the pixels a colour
// transform must re-tint, the layers and clip paths it needs. Once the picture's budget is
// spent, what does not fit is left out and counted in the render warnings, so that a frame
// draws in a fraction of a second and the window keeps answering. The units are about one
// device pixel of solid fill each.
//
// Device coordinates are made from movie coordinates that can reach far past the int range
// (and infinity); deviceRect() clamps them in floating point before they become integers.

#include <QRect>
#include <QRectF>
#include <QSize>
#include <cstdint>

namespace swf::render {

// A path element (line or curve) costs as much as this many pixels.
constexpr std::int64_t kPathElementCost = 32;
// Every object costs at least this, for what visiting and setting it up takes.
constexpr std::int64_t kObjectCost = 64;
// Pixels painted with a gradient or a bitmap cost this many times a solid pixel.
constexpr std::int64_t kGradientPixelCost = 3;
constexpr std::int64_t kBitmapPixelCost = 6;
// Re-tinting a bitmap for a colour transform costs this much a bitmap pixel.
constexpr std::int64_t kTintPixelCost = 16;

class DrawBudget {
  public:
    // 256 times the device's pixels, up to 2^30, and 16M units that any view gets: a heavy
    // cartoon frame (hundreds of translucent gradient fills across the stage) is drawn whole up
    // to 2560x1440, and a hostile picture ends within about two seconds even on a 4K screen.
    static std::int64_t forDevice(QSize device);

    explicit DrawBudget(std::int64_t units = 0) : left_(units) {}
    // Spends `units` if that many are left; false (nothing spent) otherwise.
    bool spend(std::int64_t units);
    std::int64_t left() const { return left_; }

  private:
    std::int64_t left_;
};

// The integer rectangle of whole device pixels that `r` touches, within `limit`; empty when
// they do not meet or `r` is not a number.
QRect deviceRect(const QRectF& r, const QRect& limit);
// The pixels of `r` on the device rectangle `device` (0 when it misses).
std::int64_t devicePixels(const QRectF& r, const QRect& device);

}  // namespace swf::render
