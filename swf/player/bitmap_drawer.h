#pragma once

// What BitmapData asks of the renderer: drawing display objects and bitmaps into a bitmap's
// pixels as they are drawn on stage, filtering them, and decoding a movie's bitmap characters.
// The engine declares it and links no Qt; the renderer implements it, and the host hands the
// renderer to the script engine. Without one (tools and tests of the engine alone) these
// operations leave the bitmap as it was.

#include <cstdint>
#include <memory>
#include <optional>

#include "swf/format/filters.h"
#include "swf/format/geometry.h"
#include "swf/player/bitmap_surface.h"

namespace swf {

class DisplayObject;

// How one draw() call places what it draws: a matrix in pixels (x' = a x + c y + tx), a colour
// transform, a blend mode, a clip rectangle in the target's pixels, smoothing of bitmaps.
struct BitmapDrawOptions {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    ColorTransform colorTransform;
    BlendMode blendMode = BlendMode::Normal;
    std::optional<PixelRect> clip;
    bool smoothing = false;
};

class BitmapDrawer {
  public:
    virtual ~BitmapDrawer() = default;
    // The instance in its own coordinates (its own matrix, colour transform and effects left
    // out, its children's kept) drawn into `target`. False when nothing could be drawn.
    virtual bool drawInstance(BitmapSurface& target, const DisplayObject& source,
                              const BitmapDrawOptions& options) = 0;
    // A bitmap drawn into another (or into itself: what is drawn is the bitmap as it was).
    virtual bool drawSurface(BitmapSurface& target, const BitmapSurface& source,
                             const BitmapDrawOptions& options) = 0;
    // applyFilter: the filter over `sourceRect` of the source, the result written at `at`.
    virtual bool applyFilter(BitmapSurface& target, const BitmapSurface& source,
                             const PixelRect& sourceRect, int atX, int atY,
                             const Filter& filter) = 0;
    // The pixels of the main movie's bitmap character `id`, or null.
    virtual std::shared_ptr<BitmapSurface> decodeBitmap(std::uint16_t id) = 0;
};

}  // namespace swf
