#pragma once

// BitmapData's pixel operations on BitmapSurface, with no Qt: each takes rectangles and points
// as scripts give them, clips them to both bitmaps, and works on unpremultiplied colours where
// the operation is about channel values. Colours are ARGB (0xAARRGGBB); an opaque destination
// keeps alpha 255 whatever it is given. None marks the surface changed: the caller does, once.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "swf/player/bitmap_surface.h"

namespace swf {

// The channel bits scripts use: red 1, green 2, blue 4, alpha 8.
enum BitmapChannel : unsigned {
    kChannelRed = 1,
    kChannelGreen = 2,
    kChannelBlue = 4,
    kChannelAlpha = 8
};

struct PixelPoint {
    int x = 0, y = 0;
};

// Multipliers and offsets per channel, red, green, blue, alpha.
struct ChannelTransform {
    double multiplier[4] = {1, 1, 1, 1};
    double offset[4] = {0, 0, 0, 0};
};

// The part of `source`'s rectangle that lands inside `target` at `at`, as a source rectangle
// and the destination point of its corner.
struct CopyArea {
    PixelRect source;
    PixelPoint dest;
    bool empty() const { return source.empty(); }
};
CopyArea copyArea(const BitmapSurface& source, PixelRect sourceRect, const BitmapSurface& target,
                  PixelPoint at);

void fillRect(BitmapSurface& s, PixelRect r, std::uint32_t argb);
// copyPixels: with an alpha bitmap, the source's alpha is multiplied by the alpha bitmap's at
// `alphaAt` plus the offset into the source rectangle; `mergeAlpha` draws the source over the
// destination instead of replacing it.
void copyPixels(BitmapSurface& target, const BitmapSurface& source, PixelRect sourceRect,
                PixelPoint at, const BitmapSurface* alphaBitmap, PixelPoint alphaAt,
                bool mergeAlpha);
// One channel of the source into one channel of the target.
void copyChannel(BitmapSurface& target, const BitmapSurface& source, PixelRect sourceRect,
                 PixelPoint at, unsigned sourceChannel, unsigned targetChannel);
// setPixel: the colour, keeping the pixel's alpha.
void setRgb(BitmapSurface& s, int x, int y, std::uint32_t rgb);
// The 4-connected area of the colour at (x, y) becomes `argb`.
void floodFill(BitmapSurface& s, int x, int y, std::uint32_t argb);

enum class ThresholdTest { Less, LessOrEqual, Greater, GreaterOrEqual, Equal, NotEqual };
std::optional<ThresholdTest> thresholdTest(std::string_view operation);
// Pixels of the source whose masked value passes the test against the masked threshold become
// `color`; the others take the source's pixel when `copySource`. Returns how many passed.
std::uint32_t threshold(BitmapSurface& target, const BitmapSurface& source, PixelRect sourceRect,
                        PixelPoint at, ThresholdTest test, std::uint32_t thresholdValue,
                        std::uint32_t color, std::uint32_t mask, bool copySource);
void colorTransform(BitmapSurface& s, PixelRect r, const ChannelTransform& t);

// compare(): what differs between two bitmaps of one size, pixel by pixel: 0 where they are
// equal, 0xFFRRGGBB (the channels' differences) where the colours differ, 0xAAFFFFFF (the alpha
// difference) where only alpha does. Null when nothing differs.
std::shared_ptr<BitmapSurface> compareSurfaces(const BitmapSurface& a, const BitmapSurface& b);

// The smallest rectangle holding every pixel whose value masked equals `color` (or, without
// `findColor`, differs from it); empty (0, 0, 0, 0) when none does.
PixelRect colorBounds(const BitmapSurface& s, std::uint32_t mask, std::uint32_t color,
                      bool findColor);
// hitTest: whether any pixel of `r` (in the bitmap's coordinates) has alpha >= `alphaThreshold`.
bool anyOpaque(const BitmapSurface& s, PixelRect r, std::uint32_t alphaThreshold);
// Whether two bitmaps, placed at their points, overlap where both are at least their alphas.
bool surfacesHit(const BitmapSurface& a, PixelPoint aAt, std::uint32_t aAlpha,
                 const BitmapSurface& b, PixelPoint bAt, std::uint32_t bAlpha);

// The random numbers of noise and pixelDissolve: a Park-Miller generator, so one seed always
// gives the same pixels.
class ParkMiller {
  public:
    explicit ParkMiller(std::int64_t seed);
    std::uint32_t next();  // 1 .. 2^31 - 2
    // In [low, high].
    std::uint32_t between(std::uint32_t low, std::uint32_t high);

  private:
    std::uint32_t state_;
};

void noise(BitmapSurface& s, std::int64_t seed, std::uint32_t low, std::uint32_t high,
           unsigned channels, bool grayScale);

struct PerlinOptions {
    double baseX = 1, baseY = 1;
    int octaves = 1;
    std::int64_t seed = 0;
    bool stitch = false, fractal = false;
    unsigned channels = kChannelRed | kChannelGreen | kChannelBlue;
    bool grayScale = false;
    // Each octave's offset in pixels (missing ones are 0).
    std::array<double, 2> offsets[16] = {};
};
// Octaves past this many are left out: each costs a sweep of the bitmap.
inline constexpr int kMaxPerlinOctaves = 16;
void perlinNoise(BitmapSurface& s, const PerlinOptions& options);

// pixelDissolve: `count` pixels of the rectangle, in an order fixed for its size, from
// position `seed` on, take the source's pixel (or `fill` when the source is the target).
// Returns the position to go on from, so successive calls dissolve every pixel once.
std::int64_t pixelDissolve(BitmapSurface& target, const BitmapSurface& source, PixelRect sourceRect,
                           PixelPoint at, std::int64_t seed, std::int64_t count,
                           std::uint32_t fill);

// paletteMap: each destination pixel is the sum of four table entries, one per channel of the
// source pixel; a missing table passes its channel through.
struct Palettes {
    std::optional<std::array<std::uint32_t, 256>> red, green, blue, alpha;
};
void paletteMap(BitmapSurface& target, const BitmapSurface& source, PixelRect sourceRect,
                PixelPoint at, const Palettes& palettes);
// merge: each channel becomes (source * m + target * (256 - m)) / 256.
void merge(BitmapSurface& target, const BitmapSurface& source, PixelRect sourceRect, PixelPoint at,
           const std::array<std::uint32_t, 4>& multipliers);
// The pixels move by (dx, dy); what they leave keeps its old pixels.
void scroll(BitmapSurface& s, int dx, int dy);

}  // namespace swf
