#pragma once

// The pixels of a bitmap scripts make (flash.display.BitmapData): 32-bit premultiplied ARGB
// (0xAARRGGBB in native order, rows packed), as the classic player keeps them, so reading a
// pixel back unpremultiplies and a translucent colour loses what premultiplying loses. The
// memory layout is Qt's premultiplied ARGB32, so the renderer shows and draws into the pixels
// without a copy, but nothing here needs Qt.
//
// Shared: the script object, and every clip it is attached to, hold the same surface, so a
// change shows wherever it is attached. Each change counts in the player's version through the
// counter the surface was given.

#include <cstdint>
#include <memory>
#include <vector>

namespace swf {

// A rectangle of pixels, x and y its top left; empty when either size is not positive.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    PixelRect intersected(const PixelRect& o) const;
    bool operator==(const PixelRect&) const = default;
};

class BitmapSurface {
  public:
    // The classic player's limits: a side of at most 2880 pixels.
    static constexpr int kMaxSide = 2880;

    // Null when a side is outside 1..kMaxSide or the memory is refused. `fill` is ARGB, not
    // premultiplied; an opaque surface takes it as fully opaque.
    static std::shared_ptr<BitmapSurface> make(int width, int height, bool transparent,
                                               std::uint32_t fill);

    int width() const { return width_; }
    int height() const { return height_; }
    bool transparent() const { return transparent_; }
    bool disposed() const { return pixels_.empty(); }
    PixelRect rect() const { return {0, 0, width_, height_}; }
    std::size_t bytes() const { return pixels_.size() * sizeof(std::uint32_t); }

    // Premultiplied pixels, row after row; empty once disposed.
    std::uint32_t* pixels() { return pixels_.data(); }
    const std::uint32_t* pixels() const { return pixels_.data(); }
    std::uint32_t& at(int x, int y) {
        return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                       static_cast<std::size_t>(x)];
    }
    std::uint32_t at(int x, int y) const {
        return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                       static_cast<std::size_t>(x)];
    }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Unpremultiplied ARGB of a pixel (0 outside or once disposed).
    std::uint32_t argb(int x, int y) const;
    // Sets a pixel from unpremultiplied ARGB (alpha forced opaque on an opaque surface).
    void setArgb(int x, int y, std::uint32_t argb);

    // The pixels go; width and height read -1 from then on.
    void dispose();
    // Whoever changes the pixels says so: the revision grows, and the player's version.
    void changed();
    std::uint64_t revision() const { return revision_; }
    // The counter each change adds to (the player's bitmap changes).
    void setChangeCounter(std::weak_ptr<std::uint64_t> counter) { counter_ = std::move(counter); }

  private:
    BitmapSurface(int width, int height, bool transparent);

    int width_, height_;
    bool transparent_;
    std::vector<std::uint32_t> pixels_;
    std::uint64_t revision_ = 0;
    std::weak_ptr<std::uint64_t> counter_;
};

// Between unpremultiplied and premultiplied ARGB.
std::uint32_t premultiply(std::uint32_t argb);
std::uint32_t unpremultiply(std::uint32_t premultiplied);

}  // namespace swf
