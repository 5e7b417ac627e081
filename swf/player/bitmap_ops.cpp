/*
 * Draws, tests and generates bitmap pixels in place, on surfaces that store premultiplied ARGB.
 * Operations that carry pixels from a source to a target first run copyArea, which clips to both
 * bitmaps, then loop over the resulting area. Where a pass might read what it has just written,
 * SourceView hands it a snapshot. Work on channel values goes through get and put, which convert
 * from and to the stored form, while blending, flood fill and alpha tests use stored pixels
 * directly. Nothing is kept between calls, so a dissolve in several steps continues only if the
 * caller passes back the position it was given.
 */
#include "swf/player/bitmap_ops.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace swf {

namespace {

using u32 = std::uint32_t;

// The shift is 24 for alpha, 16 for red, 8 for green and 0 for blue, so this works on
// premultiplied and plain colours alike.
u32 channelOf(u32 argb, int shift) {
    return (argb >> shift) & 0xFF;
}

// The shift of a channel bit in ARGB; -1 for anything else.
int shiftOf(unsigned channel) {
    switch (channel) {
        case kChannelRed:
            return 16;
        case kChannelGreen:
            return 8;
        case kChannelBlue:
            return 0;
        case kChannelAlpha:
            return 24;
        // Combined bits such as red | green (3) end here too, and copyChannel relies on the -1 to
        // do nothing for them.
        default:
            return -1;
    }
}

// Takes an unpremultiplied colour. Alpha is forced to 255 before premultiplying, so on an opaque
// surface the colour channels are not scaled down by an alpha that is then dropped. Coordinates
// are not checked here: callers clip first.
void put(BitmapSurface& s, int x, int y, u32 argb) {
    if (!s.transparent()) argb |= 0xFF000000u;
    s.at(x, y) = premultiply(argb);
}

u32 get(const BitmapSurface& s, int x, int y) {
    return unpremultiply(s.at(x, y));
}

// A copy of the source's pixels when it is the target, so what a pass writes is never read
// back by the same pass.
struct SourceView {
    // Copies only the rectangle the pass will read, row by row, and only when both references name
    // the same surface. Two different surfaces cost nothing extra.
    SourceView(const BitmapSurface& source, const BitmapSurface& target, const PixelRect& r)
        : surface(source) {
        if (&source != &target) return;
        copy.reserve(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
        for (int y = r.y; y < r.bottom(); ++y)
            for (int x = r.x; x < r.right(); ++x) copy.push_back(source.at(x, y));
        area = r;
    }
    // Premultiplied.
    u32 at(int x, int y) const {
        // An empty copy means the surfaces differ, because callers return early on an empty area.
        // With a copy in use, (x, y) are still surface coordinates and must lie inside `area`,
        // whose corner is subtracted to find the index.
        if (copy.empty()) return surface.at(x, y);
        return copy[static_cast<std::size_t>(y - area.y) * static_cast<std::size_t>(area.width) +
                    static_cast<std::size_t>(x - area.x)];
    }
    u32 argb(int x, int y) const { return unpremultiply(at(x, y)); }
    // Held by reference, so a view must not outlive the call that made it.
    const BitmapSurface& surface;
    std::vector<u32> copy;
    PixelRect area;
};

// Source over destination, premultiplied.
u32 over(u32 src, u32 dst) {
    // The destination keeps the share the source's alpha leaves free, and adding 127 before
    // dividing by 255 rounds to nearest. Half red 0x80800000 over opaque blue 0xFF0000FF has
    // inverse 127, so blue becomes 127 and alpha 128 + 127 = 255, giving 0xFF80007F.
    const u32 inverse = 255 - (src >> 24);
    if (inverse == 0) return src;
    auto scaled = [inverse](u32 c) { return (c * inverse + 127) / 255; };
    u32 out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= std::min<u32>(255, channelOf(src, shift) + scaled(channelOf(dst, shift))) << shift;
    return out;
}

}  // namespace

// Both clips have to move the two corners together, or pixels would land shifted. With 100x100
// bitmaps, a 50x50 rectangle at x = -10 aimed at x = 80 is first cut to x = 0, width 40, and the
// destination moves to 90. The target then leaves width 10, so source columns 0..9 go to 90..99.
CopyArea copyArea(const BitmapSurface& source, PixelRect r, const BitmapSurface& target,
                  PixelPoint at) {
    if (source.disposed() || target.disposed()) return {};
    // Clip to the source, moving the destination with the corner.
    PixelRect clipped = r.intersected(source.rect());
    at.x += clipped.x - r.x;
    at.y += clipped.y - r.y;
    // Then to the target.
    const PixelRect dest =
        PixelRect{at.x, at.y, clipped.width, clipped.height}.intersected(target.rect());
    if (clipped.empty() || dest.empty()) return {};
    // Nonzero only when the destination began left of or above the target: aimed at x = -5, the
    // source starts 5 columns further in.
    clipped.x += dest.x - at.x;
    clipped.y += dest.y - at.y;
    clipped.width = dest.width;
    clipped.height = dest.height;
    return {clipped, {dest.x, dest.y}};
}

void fillRect(BitmapSurface& s, PixelRect r, u32 argb) {
    r = r.intersected(s.rect());
    if (s.disposed() || r.empty()) return;
    if (!s.transparent()) argb |= 0xFF000000u;
    // Converted once for the whole rectangle. Each row is then filled as one run, which needs a
    // row's pixels to be adjacent in memory.
    const u32 p = premultiply(argb);
    for (int y = r.y; y < r.bottom(); ++y) std::fill_n(&s.at(r.x, y), r.width, p);
}

void copyPixels(BitmapSurface& target, const BitmapSurface& source, PixelRect sourceRect,
                PixelPoint at, const BitmapSurface* alphaBitmap, PixelPoint alphaAt,
                bool mergeAlpha) {
    const CopyArea area = copyArea(source, sourceRect, target, at);
    if (area.empty()) return;
    // A disposed alpha bitmap cancels the copy and leaves the target untouched, unlike a null one,
    // which means no mask at all.
    if (alphaBitmap && alphaBitmap->disposed()) return;
    const SourceView src(source, target, area.source);
    for (int row = 0; row < area.source.height; ++row) {
        for (int col = 0; col < area.source.width; ++col) {
            const int sx = area.source.x + col, sy = area.source.y + row;
            // Stays premultiplied, since scaling all four channels by one alpha and blending with
            // over both need that form.
            u32 p = src.at(sx, sy);
            if (alphaBitmap) {
                // The alpha bitmap's pixel under this one; outside it, nothing shows.
                const int ax = alphaAt.x + (sx - sourceRect.x),
                          ay = alphaAt.y + (sy - sourceRect.y);
                // The offset is taken from the rectangle as the caller gave it, not the clipped
                // one, so clipping does not slide the mask. If sourceRect.x is -10, the first
                // visible column 0 reads the mask at alphaAt.x + 10.
                const u32 alpha = alphaBitmap->contains(ax, ay) ? alphaBitmap->at(ax, ay) >> 24 : 0;
                u32 scaled = 0;
                for (int shift = 0; shift < 32; shift += 8)
                    scaled |= ((channelOf(p, shift) * alpha + 127) / 255) << shift;
                p = scaled;
            }
            u32& d = target.at(area.dest.x + col, area.dest.y + row);
            // An opaque target with a mask blends even without `mergeAlpha`, so masked-out pixels
            // let the old picture show through instead of replacing it.
            if (mergeAlpha || (alphaBitmap && !target.transparent())) {
                d = over(p, d);
            } else if (!target.transparent()) {
                // No blending here: the colour is restored to full strength and alpha is dropped,
                // so half-transparent red lands as solid red.
                d = unpremultiply(p) | 0xFF000000u;
            } else {
                d = p;
            }
        }
    }
}

void copyChannel(BitmapSurface& target, const BitmapSurface& source, PixelRect sourceRect,
                 PixelPoint at, unsigned sourceChannel, unsigned targetChannel) {
    const int from = shiftOf(sourceChannel), to = shiftOf(targetChannel);
    if (from < 0 || to < 0) return;
    // An opaque target has no alpha to write, so this leaves before touching a pixel.
    if (to == 24 && !target.transparent()) return;
    const CopyArea area = copyArea(source, sourceRect, target, at);
    if (area.empty()) return;
    const SourceView src(source, target, area.source);
    for (int row = 0; row < area.source.height; ++row) {
        for (int col = 0; col < area.source.width; ++col) {
            const u32 value = channelOf(src.argb(area.source.x + col, area.source.y + row), from);
            const int dx = area.dest.x + col, dy = area.dest.y + row;
            const u32 d = get(target, dx, dy);
            // Clears the target byte and puts the new value in its place: 0xFF112233 with 0xAB
            // into green gives 0xFF11AB33. The whole pixel is rewritten because a new alpha
            // changes how the other channels are stored.
            put(target, dx, dy, (d & ~(0xFFu << to)) | value << to);
        }
    }
}

void setRgb(BitmapSurface& s, int x, int y, u32 rgb) {
    if (s.disposed() || !s.contains(x, y)) return;
    // The top byte of `rgb` is ignored; the alpha comes from the pixel already there.
    put(s, x, y, (get(s, x, y) & 0xFF000000u) | (rgb & 0xFFFFFF));
}

void floodFill(BitmapSurface& s, int x, int y, u32 argb) {
    if (s.disposed() || !s.contains(x, y)) return;
    if (!s.transparent()) argb |= 0xFF000000u;
    const u32 from = s.at(x, y), to = premultiply(argb);
    // Needed for the loop to end: filled pixels would still match `from`, and neighbouring rows
    // would keep pushing each other.
    if (from == to) return;
    // Row spans from a stack: each pixel is pushed at most a few times, so the work and the
    // memory stay in proportion to the bitmap.
    std::vector<PixelPoint> stack{{x, y}};
    while (!stack.empty()) {
        const PixelPoint p = stack.back();
        stack.pop_back();
        // Another span may have filled this pixel after it was pushed.
        if (s.at(p.x, p.y) != from) continue;
        int left = p.x, right = p.x;
        while (left > 0 && s.at(left - 1, p.y) == from) --left;
        while (right + 1 < s.width() && s.at(right + 1, p.y) == from) ++right;
        for (int cx = left; cx <= right; ++cx) s.at(cx, p.y) = to;
        for (const int ny : {p.y - 1, p.y + 1}) {
            if (ny < 0 || ny >= s.height()) continue;
            bool inRun = false;
            for (int cx = left; cx <= right; ++cx) {
                const bool match = s.at(cx, ny) == from;
                // One seed per run of matching pixels is enough, since the pop widens it again.
                // Matches at x = 2, 3, 4 and 7 push only 2 and 7.
                if (match && !inRun) stack.push_back({cx, ny});
                inRun = match;
            }
        }
    }
}

// The operator must match exactly; any other string, including one with spaces around it, gives
// nullopt.
std::optional<ThresholdTest> thresholdTest(std::string_view op) {
    if (op == "<") return ThresholdTest::Less;
    if (op == "<=") return ThresholdTest::LessOrEqual;
    if (op == ">") return ThresholdTest::Greater;
    if (op == ">=") return ThresholdTest::GreaterOrEqual;
    if (op == "==") return ThresholdTest::Equal;
    if (op == "!=") return ThresholdTest::NotEqual;
    return std::nullopt;
}

u32 threshold(BitmapSurface& target, const BitmapSurface& source, PixelRect sourceRect,
              PixelPoint at, ThresholdTest test, u32 thresholdValue, u32 color, u32 mask,
              bool copySource) {
    const CopyArea area = copyArea(source, sourceRect, target, at);
    if (area.empty()) return 0;
    const SourceView src(source, target, area.source);
    // Masked like the pixels but not shifted, so the threshold must sit in the same bits as the
    // mask. With mask 0x00FF0000, a threshold of 0x00800000 tests red against 128, while 0x80
    // would give a limit of 0. Comparisons are unsigned, so a high alpha byte counts as large, not
    // negative.
    const u32 limit = thresholdValue & mask;
    u32 count = 0;
    for (int row = 0; row < area.source.height; ++row) {
        for (int col = 0; col < area.source.width; ++col) {
            const u32 p = src.argb(area.source.x + col, area.source.y + row);
            const u32 v = p & mask;
            bool pass = false;
            switch (test) {
                case ThresholdTest::Less:
                    pass = v < limit;
                    break;
                case ThresholdTest::LessOrEqual:
                    pass = v <= limit;
                    break;
                case ThresholdTest::Greater:
                    pass = v > limit;
                    break;
                case ThresholdTest::GreaterOrEqual:
                    pass = v >= limit;
                    break;
                case ThresholdTest::Equal:
                    pass = v == limit;
                    break;
                case ThresholdTest::NotEqual:
                    pass = v != limit;
                    break;
            }
            const int dx = area.dest.x + col, dy = area.dest.y + row;
            if (pass) {
                put(target, dx, dy, color);
                ++count;
            } else if (copySource) {
                // `p` came from the snapshot, so this holds even when a bitmap is thresholded onto
                // itself.
                put(target, dx, dy, p);
            }
        }
    }
    return count;
}

void colorTransform(BitmapSurface& s, PixelRect r, const ChannelTransform& t) {
    r = r.intersected(s.rect());
    if (s.disposed() || r.empty()) return;
    // The order of ChannelTransform's arrays: red, green, blue, alpha.
    constexpr int kShifts[4] = {16, 8, 0, 24};
    for (int y = r.y; y < r.bottom(); ++y) {
        for (int x = r.x; x < r.right(); ++x) {
            const u32 p = get(s, x, y);
            u32 out = 0;
            for (int i = 0; i < 4; ++i) {
                const double v = double(channelOf(p, kShifts[i])) * t.multiplier[i] + t.offset[i];
                // NaN is caught first because clamp would pass it on and converting it to an
                // integer is undefined. Otherwise the value is floored, then limited: 100 * 1.5 +
                // 20.7 = 170.7 gives 170.
                const double c = std::isnan(v) ? 0 : std::clamp(std::floor(v), 0.0, 255.0);
                out |= static_cast<u32>(c) << kShifts[i];
            }
            put(s, x, y, out);
        }
    }
}

// `b` is read at `a`'s coordinates, so both must have the same size. The result is made at the
// first difference and starts filled with 0, which is why equal pixels are simply skipped.
std::shared_ptr<BitmapSurface> compareSurfaces(const BitmapSurface& a, const BitmapSurface& b) {
    std::shared_ptr<BitmapSurface> out;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const u32 p = get(a, x, y), q = get(b, x, y);
            if (p == q) continue;
            if (!out) {
                out = BitmapSurface::make(a.width(), a.height(), true, 0);
                if (!out) return nullptr;
            }
            u32 diff;
            if ((p & 0xFFFFFF) != (q & 0xFFFFFF)) {
                diff = 0xFF000000u;
                // Differences wrap modulo 256 rather than going negative: 0x10 - 0x20 gives 0xF0.
                for (int shift = 0; shift < 24; shift += 8)
                    diff |= ((channelOf(p, shift) - channelOf(q, shift)) & 0xFF) << shift;
            } else {
                // Alpha counts only when the colours agree: 0x80 against 0xFF gives 0x81FFFFFF.
                diff = ((channelOf(p, 24) - channelOf(q, 24)) & 0xFF) << 24 | 0xFFFFFF;
            }
            put(*out, x, y, diff);
        }
    }
    return out;
}

PixelRect colorBounds(const BitmapSurface& s, u32 mask, u32 color, bool findColor) {
    // An inside-out start, so the first match sets all four edges and x1 stays -1 when nothing
    // matches.
    int x0 = s.width(), y0 = s.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            const bool equal = (get(s, x, y) & mask) == (color & mask);
            if (equal != findColor) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return {};
    // The edges are inclusive, hence the + 1: matches at (2, 3) and (5, 3) give {2, 3, 4, 1}.
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Alpha is read from the stored pixel, as premultiplying leaves it alone. A threshold of 0 is met
// by every pixel, so it only asks whether the rectangle touches the bitmap.
bool anyOpaque(const BitmapSurface& s, PixelRect r, u32 alphaThreshold) {
    r = r.intersected(s.rect());
    if (s.disposed() || r.empty()) return false;
    for (int y = r.y; y < r.bottom(); ++y)
        for (int x = r.x; x < r.right(); ++x)
            if ((s.at(x, y) >> 24) >= alphaThreshold) return true;
    return false;
}

bool surfacesHit(const BitmapSurface& a, PixelPoint aAt, u32 aAlpha, const BitmapSurface& b,
                 PixelPoint bAt, u32 bAlpha) {
    if (a.disposed() || b.disposed()) return false;
    // The overlap is in the shared coordinates of `aAt` and `bAt`, and each bitmap's own point is
    // subtracted to read it. With `a` 10 wide at x = 0 and `b` at x = 8, columns 8 and 9 are `b`'s
    // 0 and 1.
    const PixelRect overlap = PixelRect{aAt.x, aAt.y, a.width(), a.height()}.intersected(
        {bAt.x, bAt.y, b.width(), b.height()});
    for (int y = overlap.y; y < overlap.bottom(); ++y)
        for (int x = overlap.x; x < overlap.right(); ++x)
            if ((a.at(x - aAt.x, y - aAt.y) >> 24) >= aAlpha &&
                (b.at(x - bAt.x, y - bAt.y) >> 24) >= bAlpha)
                return true;
    return false;
}

// Brings any seed into 1..2147483646. Zero must be avoided because multiplying would stay at zero
// forever, so seeds 0 and 2147483647 run like seed 1, and -1 becomes 2147483646.
ParkMiller::ParkMiller(std::int64_t seed) {
    std::int64_t s = seed % 2147483647;
    if (s < 0) s += 2147483647;
    if (s == 0) s = 1;
    state_ = static_cast<u32>(s);
}

u32 ParkMiller::next() {
    // The product can pass 32 bits, so it is taken in 64. From state 1 the sequence starts 16807,
    // 282475249.
    state_ = static_cast<u32>((std::uint64_t{state_} * 16807u) % 2147483647u);
    return state_;
}

u32 ParkMiller::between(u32 low, u32 high) {
    // Returns without drawing a number, so an empty or one-value range does not advance the
    // generator.
    if (high <= low) return low;
    return low + next() % (high - low + 1);
}

void noise(BitmapSurface& s, std::int64_t seed, u32 low, u32 high, unsigned channels,
           bool grayScale) {
    if (s.disposed()) return;
    // Keeps each value within one byte, so the shifts below cannot spill into a neighbouring
    // channel.
    low = std::min<u32>(low, 255);
    high = std::min<u32>(high, 255);
    ParkMiller random(seed);
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            u32 p = 0;
            if (grayScale) {
                const u32 v = random.between(low, high);
                p = v << 16 | v << 8 | v;
            } else {
                // The order of draws, red, green, blue, then alpha, is part of the result:
                // swapping them, or drawing for an unselected channel, would change every later
                // pixel of the same seed.
                if (channels & kChannelRed) p |= random.between(low, high) << 16;
                if (channels & kChannelGreen) p |= random.between(low, high) << 8;
                if (channels & kChannelBlue) p |= random.between(low, high);
            }
            p |= (channels & kChannelAlpha ? random.between(low, high) : 255u) << 24;
            put(s, x, y, p);
        }
    }
}

namespace {

// Gradient noise on a lattice (the improved form: a fade curve of degree 5 and a permutation
// of 256 lattice values shuffled by the seed), in about -1..1.
class Perlin {
  public:
    // Shuffles 0..255 by swapping each entry, from the last down, with one at or below it. The
    // second half repeats the first so that hash can add up to 255 to an entry, reaching index
    // 510, without wrapping.
    explicit Perlin(std::int64_t seed) {
        std::iota(perm_.begin(), perm_.begin() + 256, 0);
        ParkMiller random(seed);
        for (int i = 255; i > 0; --i)
            std::swap(perm_[static_cast<std::size_t>(i)], perm_[random.next() % u32(i + 1)]);
        std::copy_n(perm_.begin(), 256, perm_.begin() + 256);
    }

    // `periodX`/`periodY` wrap the lattice (stitching); 0 leaves it endless.
    double at(double x, double y, int periodX, int periodY) const {
        const double fx = std::floor(x), fy = std::floor(y);
        // Taken before the lattice wraps, because gradients need the true distance to each corner.
        const double dx = x - fx, dy = y - fy;
        int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
        int x1 = x0 + 1, y1 = y0 + 1;
        if (periodX > 0) {
            // With period 4, x = 3.5 lies between lattice columns 3 and 0, so the right edge meets
            // the values the left edge started from.
            x0 = mod(x0, periodX);
            x1 = mod(x1, periodX);
        }
        if (periodY > 0) {
            y0 = mod(y0, periodY);
            y1 = mod(y1, periodY);
        }
        const double u = fade(dx), v = fade(dy);
        const double a = lerp(u, grad(hash(x0, y0), dx, dy), grad(hash(x1, y0), dx - 1, dy));
        const double b =
            lerp(u, grad(hash(x0, y1), dx, dy - 1), grad(hash(x1, y1), dx - 1, dy - 1));
        return lerp(v, a, b);
    }

  private:
    static int mod(int v, int m) {
        const int r = v % m;
        // C++'s remainder keeps the sign of `v`: -1 with period 4 must give 3, not -1.
        return r < 0 ? r + m : r;
    }
    // Runs from 0 to 1 with zero slope at both ends, so neighbouring cells join without a crease;
    // fade(0.5) is 0.5.
    static double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
    static double lerp(double t, double a, double b) { return a + t * (b - a); }
    int hash(int x, int y) const {
        return perm_[static_cast<std::size_t>(perm_[static_cast<std::size_t>(x & 255)] +
                                              (y & 255))];
    }
    // One of eight directions.
    static double grad(int h, double x, double y) {
        switch (h & 7) {
            case 0:
                return x + y;
            case 1:
                return -x + y;
            case 2:
                return x - y;
            case 3:
                return -x - y;
            case 4:
                return x;
            case 5:
                return -x;
            case 6:
                return y;
            default:
                return -y;
        }
    }
    std::array<int, 512> perm_{};
};

}  // namespace

void perlinNoise(BitmapSurface& s, const PerlinOptions& o) {
    if (s.disposed()) return;
    // The upper limit also keeps the index into `offsets` in range. With no octaves the sum is 0,
    // which fills the channels with 128 when fractal and 0 otherwise.
    const int octaves = std::clamp(o.octaves, 0, kMaxPerlinOctaves);
    // One noise per channel computed (grey is one for all three).
    std::vector<int> shifts;
    if (o.grayScale) {
        // Grey ignores the colour bits in `channels`; 16 stands for all three here and is spread
        // to them when the pixel is built.
        shifts.push_back(16);
    } else {
        for (const unsigned c : {kChannelRed, kChannelGreen, kChannelBlue})
            if (o.channels & c) shifts.push_back(shiftOf(c));
    }
    if (o.channels & kChannelAlpha) shifts.push_back(24);
    std::vector<Perlin> noises;
    // Each channel gets its own seed, so the channels do not repeat one pattern.
    for (std::size_t i = 0; i < shifts.size(); ++i)
        noises.emplace_back(o.seed + static_cast<std::int64_t>(i) * 7919);
    const double baseX =
        std::isfinite(o.baseX) && std::abs(o.baseX) >= 1e-3 ? std::abs(o.baseX) : 1;
    const double baseY =
        std::isfinite(o.baseY) && std::abs(o.baseY) >= 1e-3 ? std::abs(o.baseY) : 1;
    struct Octave {
        double scaleX, scaleY, amplitude, offsetX, offsetY;
        int periodX, periodY;
    };
    std::vector<Octave> levels;
    double total = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave doubles the frequency and halves the weight: octave 2 has f = 4 and
        // amplitude 0.25, and three octaves total 1.75.
        const double f = std::ldexp(1.0, i), amplitude = std::ldexp(1.0, -i);
        Octave level{f / baseX, f / baseY, amplitude, 0, 0, 0, 0};
        const auto& offset = o.offsets[i];
        level.offsetX = std::isfinite(offset[0]) ? offset[0] : 0;
        level.offsetY = std::isfinite(offset[1]) ? offset[1] : 0;
        if (o.stitch) {
            // Rounds to a whole number of cells across the bitmap, then adjusts the scale to fit.
            // Width 100 with base 30 is 3.33 cells, so the period is 3 and the scale 0.03, and x =
            // 100 lands on lattice 3, which wraps to 0.
            level.periodX = std::max(1, static_cast<int>(std::lround(s.width() * level.scaleX)));
            level.periodY = std::max(1, static_cast<int>(std::lround(s.height() * level.scaleY)));
            level.scaleX = level.periodX / double(s.width());
            level.scaleY = level.periodY / double(s.height());
        }
        levels.push_back(level);
        total += amplitude;
    }
    if (total == 0) total = 1;
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            // Channel bytes are ORed in, so alpha must start at 0 when it is computed and at 255
            // when it is not.
            u32 p = o.channels & kChannelAlpha ? 0 : 0xFF000000u;
            for (std::size_t c = 0; c < shifts.size(); ++c) {
                double sum = 0;
                for (const Octave& l : levels) {
                    // The offset is added before scaling, so it is in pixels for every octave.
                    const double n = noises[c].at((x + l.offsetX) * l.scaleX,
                                                  (y + l.offsetY) * l.scaleY, l.periodX, l.periodY);
                    sum += (o.fractal ? n : std::abs(n)) * l.amplitude;
                }
                sum /= total;
                // Fractal sums are signed and move from about -1..1 to 0..1; the others add
                // absolute values and are not below 0 already. The + 0.5 below rounds, and the
                // clamp catches any overshoot.
                const double v = o.fractal ? (sum + 1) * 0.5 : sum;
                const u32 byte = static_cast<u32>(std::clamp(v * 255 + 0.5, 0.0, 255.0));
                if (o.grayScale && shifts[c] == 16) {
                    p |= byte << 16 | byte << 8 | byte;
                } else {
                    p |= byte << shifts[c];
                }
            }
            put(s, x, y, p);
        }
    }
}

std::int64_t pixelDissolve(BitmapSurface& target, const BitmapSurface& source, PixelRect sourceRect,
                           PixelPoint at, std::int64_t seed, std::int64_t count, u32 fill) {
    const CopyArea area = copyArea(source, sourceRect, target, at);
    // Nothing to dissolve: the seed goes back unchanged.
    if (area.empty()) return seed;
    const std::int64_t n = std::int64_t(area.source.width) * area.source.height;
    // A fixed order of the area's pixels: i * step mod n with the step prime to n, which visits
    // every pixel once in n steps.
    std::int64_t step = n / 2 + 1 + (n > 7 ? n / 7 : 0);
    while (std::gcd(step, n) != 1) ++step;
    std::int64_t position = seed % n;
    if (position < 0) position += n;
    // More than `n` steps would only revisit pixels; a count of 0 or less writes nothing and
    // returns the seed reduced to 0..n-1.
    count = std::clamp<std::int64_t>(count, 0, n);
    // In this case only `fill` is written and the source is never read, so no snapshot is needed.
    const bool self = &source == &target;
    if (!target.transparent()) fill |= 0xFF000000u;
    const u32 fillPixel = premultiply(fill);
    for (std::int64_t i = 0; i < count; ++i, position = (position + 1) % n) {
        // `position` counts along the order and `k` is the pixel it names. A 5x2 area has n = 10
        // and step 7, giving 0, 7, 4, 1, 8, 5, 2, 9, 6, 3; pixel 7 is column 2, row 1. The step
        // depends on n, so continued calls need an area of the same clipped size.
        const std::int64_t k = (position * step) % n;
        const int col = static_cast<int>(k % area.source.width);
        const int row = static_cast<int>(k / area.source.width);
        u32& d = target.at(area.dest.x + col, area.dest.y + row);
        if (self) {
            d = fillPixel;
        } else {
            const u32 p = source.at(area.source.x + col, area.source.y + row);
            d = target.transparent() ? p : unpremultiply(p) | 0xFF000000u;
        }
    }
    return position;
}

void paletteMap(BitmapSurface& target, const BitmapSurface& source, PixelRect sourceRect,
                PixelPoint at, const Palettes& palettes) {
    const CopyArea area = copyArea(source, sourceRect, target, at);
    if (area.empty()) return;
    const SourceView src(source, target, area.source);
    for (int row = 0; row < area.source.height; ++row) {
        for (int col = 0; col < area.source.width; ++col) {
            const u32 p = src.argb(area.source.x + col, area.source.y + row);
            auto mapped = [p](const std::optional<std::array<u32, 256>>& table, int shift) {
                const u32 c = channelOf(p, shift);
                // Table entries are whole ARGB values, added unshifted, so a table can send its
                // channel elsewhere: a red entry of 0x00004000 feeds green.
                return table ? (*table)[c] : c << shift;
            };
            // A plain 32-bit sum: channels are not limited one by one, so two entries of 0x80 in
            // blue carry 1 into green.
            const u32 out = mapped(palettes.red, 16) + mapped(palettes.green, 8) +
                            mapped(palettes.blue, 0) + mapped(palettes.alpha, 24);
            put(target, area.dest.x + col, area.dest.y + row, out);
        }
    }
}

void merge(BitmapSurface& target, const BitmapSurface& source, PixelRect sourceRect, PixelPoint at,
           const std::array<u32, 4>& m) {
    const CopyArea area = copyArea(source, sourceRect, target, at);
    if (area.empty()) return;
    const SourceView src(source, target, area.source);
    constexpr int kShifts[4] = {16, 8, 0, 24};
    for (int row = 0; row < area.source.height; ++row) {
        for (int col = 0; col < area.source.width; ++col) {
            const u32 p = src.argb(area.source.x + col, area.source.y + row);
            const int dx = area.dest.x + col, dy = area.dest.y + row;
            const u32 d = get(target, dx, dy);
            u32 out = 0;
            for (int i = 0; i < 4; ++i) {
                // Capped so that 256 - k cannot wrap below zero; 256 takes the source alone. With
                // k = 64, source 200 and target 100 give (12800 + 19200) / 256 = 125.
                const u32 k = std::min<u32>(m[std::size_t(i)], 256);
                out |= ((channelOf(p, kShifts[i]) * k + channelOf(d, kShifts[i]) * (256 - k)) / 256)
                       << kShifts[i];
            }
            put(target, dx, dy, out);
        }
    }
}

void scroll(BitmapSurface& s, int dx, int dy) {
    if (s.disposed()) return;
    // The part of the shifted bitmap still inside it, in destination coordinates: 100 wide with dx
    // = 10 leaves columns 10..99, read from 0..89.
    const PixelRect moved = PixelRect{dx, dy, s.width(), s.height()}.intersected(s.rect());
    if (moved.empty() || (dx == 0 && dy == 0)) return;
    const std::size_t w = static_cast<std::size_t>(moved.width);
    std::vector<u32> row(w);
    // Rows in the order that never reads what was already written.
    for (int i = 0; i < moved.height; ++i) {
        // Moving down works from the bottom up: with dy = 1 and height 4, row 3 takes row 2, then
        // 2 takes 1, then 1 takes 0. The row buffer covers dy = 0, where source and destination
        // overlap within one row.
        const int y = dy > 0 ? moved.bottom() - 1 - i : moved.y + i;
        std::copy_n(&s.at(moved.x - dx, y - dy), w, row.begin());
        std::copy(row.begin(), row.end(), &s.at(moved.x, y));
    }
}

}  // namespace swf
