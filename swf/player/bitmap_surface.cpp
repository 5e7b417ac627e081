/*
 * The accessors argb and setArgb convert at the boundary, and both first test for an empty pixel
 * vector, which is how disposal is recorded. An opaque surface gets alpha 255 before a colour is
 * converted, so its colours come back exact. setArgb leaves reporting the change to its caller,
 * while dispose reports itself.
 */
#include "swf/player/bitmap_surface.h"

#include <algorithm>
#include <new>

namespace swf {

PixelRect PixelRect::intersected(const PixelRect& o) const {
    const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const int x1 = std::min(right(), o.right()), y1 = std::min(bottom(), o.bottom());
    // Rectangles that only touch do not overlap: x 0 to 10 against 10 to 20 gives x0 = x1 = 10,
    // hence a zero size.
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

std::uint32_t premultiply(std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    if (a == 255) return argb;
    if (a == 0) return 0;
    // Adding 127 rounds to the nearest value. At alpha 1 a channel of 100 gives 227 / 255 = 0, so
    // that colour cannot be recovered.
    auto channel = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | channel((argb >> 16) & 0xFF) << 16 | channel((argb >> 8) & 0xFF) << 8 |
           channel(argb & 0xFF);
}

std::uint32_t unpremultiply(std::uint32_t p) {
    const std::uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    auto channel = [a](std::uint32_t c) {
        // Pixels written directly may hold a channel above their alpha: 200 at alpha 100 gives
        // 510, which uncapped would spill into the next channel.
        return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
    };
    return a << 24 | channel((p >> 16) & 0xFF) << 16 | channel((p >> 8) & 0xFF) << 8 |
           channel(p & 0xFF);
}

BitmapSurface::BitmapSurface(int width, int height, bool transparent)
    : width_(width), height_(height), transparent_(transparent) {}

std::shared_ptr<BitmapSurface> BitmapSurface::make(int width, int height, bool transparent,
                                                   std::uint32_t fill) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
    std::shared_ptr<BitmapSurface> s(new BitmapSurface(width, height, transparent));
    // This must come before premultiplying, or a fill of 0x00FF0000 would turn black instead of
    // red.
    if (!transparent) fill |= 0xFF000000u;
    try {
        s->pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                          premultiply(fill));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return s;
}

std::uint32_t BitmapSurface::argb(int x, int y) const {
    if (disposed() || !contains(x, y)) return 0;
    return unpremultiply(at(x, y));
}

void BitmapSurface::setArgb(int x, int y, std::uint32_t value) {
    if (disposed() || !contains(x, y)) return;
    if (!transparent_) value |= 0xFF000000u;
    at(x, y) = premultiply(value);
}

void BitmapSurface::dispose() {
    // Swapping with a temporary releases the memory, whereas clear() would keep the capacity.
    std::vector<std::uint32_t>().swap(pixels_);
    width_ = height_ = -1;
    changed();
}

void BitmapSurface::changed() {
    ++revision_;
    // The surface may outlive the counter; then only its own revision grows.
    if (auto counter = counter_.lock()) ++*counter;
}

}  // namespace swf
