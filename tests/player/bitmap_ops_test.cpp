// BitmapData's pixel operations on the engine's surfaces, pixel by pixel against values worked
// out here.

#include <gtest/gtest.h>

#include <set>

#include "swf/player/bitmap_ops.h"

namespace swf {
namespace {

// ASSERT_TRUE would need a function returning void, so a failed creation is only reported here and
// the null pointer still goes back to the caller.
std::shared_ptr<BitmapSurface> surface(int w, int h, bool transparent, std::uint32_t fill) {
    auto s = BitmapSurface::make(w, h, transparent, fill);
    EXPECT_TRUE(s);
    return s;
}

TEST(BitmapSurface, SizesOutsideTheLimitsMakeNothing) {
    struct Case {
        int w, h;
        bool made;
    };
    // Both sides may run from 1 to 2880. One pixel more, zero or a negative side gives a null
    // pointer instead of a clipped bitmap.
    for (const Case c :
         {Case{1, 1, true}, Case{2880, 1, true}, Case{1, 2880, true}, Case{2881, 1, false},
          Case{1, 2881, false}, Case{0, 5, false}, Case{5, -1, false}}) {
        EXPECT_EQ(BitmapSurface::make(c.w, c.h, true, 0) != nullptr, c.made) << c.w << "x" << c.h;
    }
    // After dispose the object itself stays usable: both sides read -1 and a pixel reads 0 instead
    // of touching freed storage.
    auto s = surface(3, 2, true, 0);
    s->dispose();
    EXPECT_EQ(s->width(), -1);
    EXPECT_EQ(s->height(), -1);
    EXPECT_EQ(s->argb(0, 0), 0u);
}

// What a pixel reads back after being set: premultiplied storage loses the low bits of
// translucent colours, and an opaque bitmap keeps alpha 255.
TEST(BitmapSurface, PixelsReadBackThroughPremultiplying) {
    struct Case {
        bool transparent;
        std::uint32_t set;
    };
    for (const Case c :
         {Case{true, 0xFF123456}, Case{true, 0x80FF0000}, Case{true, 0x40336699},
          Case{true, 0x00ABCDEF}, Case{false, 0x40336699}, Case{false, 0x00ABCDEF}}) {
        auto s = surface(2, 2, c.transparent, 0);
        s->setArgb(1, 1, c.set);
        std::uint32_t expected;
        // An opaque bitmap ignores the alpha it is given, so 0x00ABCDEF comes back from it as
        // 0xFFABCDEF, while a transparent one loses that colour altogether.
        const std::uint32_t a = c.transparent ? c.set >> 24 : 255;
        if (a == 0) {
            expected = 0;
        } else {
            expected = a << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                const std::uint32_t v = (c.set >> shift) & 0xFF;
                // The rounding must match that of the surface. For 0x40336699 the alpha is 64, so
                // blue 153 is stored as (153 * 64 + 127) / 255 = 38 and comes back as (38 * 255 +
                // 32) / 64 = 151, two less than was set.
                const std::uint32_t stored = (v * a + 127) / 255;
                expected |= std::min<std::uint32_t>(255, (stored * 255 + a / 2) / a) << shift;
            }
        }
        EXPECT_EQ(s->argb(1, 1), expected) << std::hex << c.set;
        // The neighbour still has the fill of 0, which an opaque bitmap reads as solid black.
        EXPECT_EQ(s->argb(0, 0), c.transparent ? 0u : 0xFF000000u);
        EXPECT_EQ(s->argb(5, 0), 0u);  // outside
    }
}

TEST(BitmapOps, FillRectIsClippedToTheBitmap) {
    auto s = surface(4, 3, true, 0xFF000000);
    // A rectangle is x, y, width and height. This one spans x 2..6 and y -1..1, of which x 2..3
    // and y 0..1 lie in the bitmap. The part above the top edge still counts towards the height,
    // so row 2 stays black.
    fillRect(*s, {2, -1, 5, 3}, 0xFF00FF00);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(s->argb(x, y), x >= 2 && y < 2 ? 0xFF00FF00u : 0xFF000000u) << x << "," << y;
}

TEST(BitmapOps, CopyPixelsReplacesMergesAndTakesAnAlphaBitmap) {
    auto src = surface(2, 1, true, 0);
    src->setArgb(0, 0, 0xFFFF0000);
    src->setArgb(1, 0, 0x800000FF);
    auto alpha = surface(2, 1, true, 0);
    alpha->setArgb(0, 0, 0x80000000);
    alpha->setArgb(1, 0, 0xFF000000);
    // The expected pixels are straight colours as argb returns them, not the premultiplied values
    // the surface stores.
    struct Case {
        const char* name;
        const BitmapSurface* alphaBitmap;
        bool merge;
        std::uint32_t left, right;  // the two pixels copied over opaque green at x 1..2
    };
    const Case cases[] = {
        {"replace", nullptr, false, 0xFFFF0000, 0x800000FF},
        // Over green: red stays, half blue over green is 0x00,0x7F,0x80.
        {"merge", nullptr, true, 0xFFFF0000, 0xFF007F80},
        // Half the red's alpha, then over green.
        {"alpha bitmap", alpha.get(), true, 0xFF807F00, 0xFF007F80},
    };
    for (const Case& c : cases) {
        auto dst = surface(4, 1, true, 0xFF00FF00);
        // The two source pixels land at x 1 and 2, so x 0 and 3 must keep the green of the target.
        // The alpha bitmap is read from its own point, here (0, 0), pixel for pixel with the
        // source.
        copyPixels(*dst, *src, {0, 0, 2, 1}, {1, 0}, c.alphaBitmap, {0, 0}, c.merge);
        EXPECT_EQ(dst->argb(0, 0), 0xFF00FF00u) << c.name;
        EXPECT_EQ(dst->argb(1, 0), c.left) << c.name;
        // Blending a translucent pixel may round either way, so its blue and green may be off by
        // 1. The alpha has no such slack.
        EXPECT_NEAR(double(dst->argb(2, 0) & 0xFF), double(c.right & 0xFF), 1) << c.name;
        EXPECT_NEAR(double((dst->argb(2, 0) >> 8) & 0xFF), double((c.right >> 8) & 0xFF), 1)
            << c.name;
        EXPECT_EQ(dst->argb(2, 0) >> 24, c.right >> 24) << c.name;
        EXPECT_EQ(dst->argb(3, 0), 0xFF00FF00u) << c.name;
    }
}

TEST(BitmapOps, CopyPixelsIntoItselfReadsThePixelsAsTheyWere) {
    auto s = surface(4, 1, true, 0);
    for (int x = 0; x < 4; ++x) s->setArgb(x, 0, 0xFF000000u | std::uint32_t(x + 1));
    // Source and target overlap by two pixels. The row 1, 2, 3, 4 must become 1, 1, 2, 3; copying
    // in place from left to right would spread the first pixel and give 1, 1, 1, 1.
    copyPixels(*s, *s, {0, 0, 3, 1}, {1, 0}, nullptr, {}, false);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(s->argb(x, 0) & 0xFF, std::uint32_t(x == 0 ? 1 : x));
}

TEST(BitmapOps, CopyChannelMovesOneChannel) {
    // The expected value is the target with just one byte exchanged: red 0x11 moved into blue
    // turns 0xFFAABBCC into 0xFFAABB11.
    struct Case {
        unsigned from, to;
        std::uint32_t expected;
    };
    // Source 0xFF112233 into target 0xFFAABBCC.
    for (const Case c : {Case{kChannelRed, kChannelBlue, 0xFFAABB11},
                         Case{kChannelBlue, kChannelGreen, 0xFFAA33CC},
                         Case{kChannelGreen, kChannelAlpha, 0x22AABBCC}}) {
        auto src = surface(1, 1, true, 0xFF112233);
        auto dst = surface(1, 1, true, 0xFFAABBCC);
        copyChannel(*dst, *src, src->rect(), {0, 0}, c.from, c.to);
        // Alpha 0x22 premultiplied loses precision: compare to what storing it gives.
        auto expect = surface(1, 1, true, 0);
        // Storing the expected value in a surface of the same kind rounds it exactly as the copy
        // does, so the comparison can be exact.
        expect->setArgb(0, 0, c.expected);
        EXPECT_EQ(dst->argb(0, 0), expect->argb(0, 0)) << c.from << "->" << c.to;
    }
}

TEST(BitmapOps, FloodFillFillsOnlyTheConnectedArea) {
    // A wall of black at x = 2 splits the white bitmap; the fill stays on its side.
    auto s = surface(5, 4, false, 0xFFFFFFFF);
    for (int y = 0; y < 4; ++y) s->setArgb(2, y, 0xFF000000);
    s->setArgb(2, 3, 0xFFFFFFFF);  // a gap at the bottom lets it through
    // The fill starts at the top left corner and must go down, through the gap at (2, 3), and up
    // again on the other side, so it has to spread in all four directions.
    floodFill(*s, 0, 0, 0xFFFF0000);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool wall = x == 2 && y < 3;
            EXPECT_EQ(s->argb(x, y), wall ? 0xFF000000u : 0xFFFF0000u) << x << "," << y;
        }
    // In a single row the black pixel is a complete barrier: the fill from x 4 reaches x 3, and x
    // 0 keeps its white.
    auto split = surface(5, 1, false, 0xFFFFFFFF);
    split->setArgb(2, 0, 0xFF000000);
    floodFill(*split, 4, 0, 0xFF0000FF);
    EXPECT_EQ(split->argb(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(split->argb(3, 0), 0xFF0000FFu);
}

TEST(BitmapOps, ThresholdByEachTest) {
    // Pixels with blue 0x10, 0x20, 0x30 against 0x20 masked to blue.
    struct Case {
        const char* op;
        bool copySource;
        std::uint32_t passed;
        std::uint32_t pixels[3];
    };
    constexpr std::uint32_t M = 0xFFFF00FF, K = 0xFF000000;  // marked, kept (target's own)
    // The source value stands on the left of the operator: with "<" only 0x10 is below 0x20, so
    // only the first pixel is marked. In the "!=" case the middle pixel fails, and as copySource
    // is set it takes the source's 0xFF000020 instead of staying black.
    const Case cases[] = {
        {"<", false, 1, {M, K, K}},  {"<=", false, 2, {M, M, K}},
        {">", false, 1, {K, K, M}},  {">=", false, 2, {K, M, M}},
        {"==", false, 1, {K, M, K}}, {"!=", true, 2, {M, 0xFF000020, M}},
    };
    for (const Case& c : cases) {
        auto src = surface(3, 1, false, 0);
        for (int x = 0; x < 3; ++x) src->setArgb(x, 0, 0xFF000000u | std::uint32_t(0x10 * (x + 1)));
        auto dst = surface(3, 1, false, 0xFF000000);
        const auto test = thresholdTest(c.op);
        // The operator is looked up by its text, and an unknown one gives an empty result, so this
        // must hold before test is dereferenced below.
        ASSERT_TRUE(test) << c.op;
        EXPECT_EQ(threshold(*dst, *src, src->rect(), {0, 0}, *test, 0x20, M, 0xFF, c.copySource),
                  c.passed)
            << c.op;
        for (int x = 0; x < 3; ++x) EXPECT_EQ(dst->argb(x, 0), c.pixels[x]) << c.op << " " << x;
    }
    EXPECT_FALSE(thresholdTest("=<"));
}

TEST(BitmapOps, ColorTransformMultipliesAndOffsetsEachChannel) {
    auto s = surface(2, 1, true, 0xFF804020);
    // The arrays are indexed red, green, blue, alpha. Entries left alone must change nothing, as
    // the rest of the arithmetic below counts on it.
    ChannelTransform t;
    t.multiplier[0] = 0.5;  // red 0x80 -> 0x40
    t.offset[1] = 100;      // green 0x40 -> 0xA4
    t.multiplier[2] = 10;   // blue 0x20 -> clamped 0xFF
    t.offset[3] = -300;     // alpha -> 0
    // The rectangle covers only the second pixel, so the first one is still unchanged for the
    // second transform.
    colorTransform(*s, {1, 0, 1, 1}, t);
    EXPECT_EQ(s->argb(0, 0), 0xFF804020u);
    EXPECT_EQ(s->argb(1, 0), 0u);  // alpha 0 keeps no colour
    t.offset[3] = 0;
    colorTransform(*s, {0, 0, 1, 1}, t);
    EXPECT_EQ(s->argb(0, 0), 0xFF40A4FFu);
}

TEST(BitmapOps, CompareGivesTheDifferences) {
    auto a = surface(3, 1, true, 0xFF102030);
    auto b = surface(3, 1, true, 0xFF102030);
    // Equal surfaces give a null pointer, not a blank bitmap.
    EXPECT_FALSE(compareSurfaces(*a, *b));
    b->setArgb(1, 0, 0xFF302010);  // colours differ: a - b per channel, wrapped
    a->setArgb(2, 0, 0xFFFFFFFF);
    b->setArgb(2, 0, 0x80FFFFFF);  // only alpha differs
    auto d = compareSurfaces(*a, *b);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->argb(0, 0), 0u);
    // Red is 0x10 - 0x30, which wraps to 0xE0; green is equal and gives 0; blue is 0x30 - 0x10 =
    // 0x20. The alpha of a colour difference is 0xFF.
    EXPECT_EQ(d->argb(1, 0), 0xFFE00020u);
    // Where only alpha differs, the result is white with the alpha difference, 0xFF - 0x80 = 0x7F.
    EXPECT_EQ(d->argb(2, 0), 0x7FFFFFFFu);
}

TEST(BitmapOps, ColorBoundsAndAlphaHits) {
    auto s = surface(6, 5, true, 0);
    s->setArgb(1, 3, 0xFFFF0000);
    s->setArgb(4, 1, 0xFFFF0000);
    s->setArgb(2, 2, 0x40FF0000);
    // The two solid red pixels at (1, 3) and (4, 1) span x 1..4 and y 1..3, hence a width of 4 and
    // a height of 3. The translucent pixel does not match the full mask but lies inside anyway.
    EXPECT_EQ(colorBounds(*s, 0xFFFFFFFF, 0xFFFF0000, true), (PixelRect{1, 1, 4, 3}));
    // With the last argument false the search is for pixels that differ: here those whose alpha is
    // not 0, which gives the same box.
    EXPECT_EQ(colorBounds(*s, 0xFF000000, 0, false), (PixelRect{1, 1, 4, 3}));
    EXPECT_EQ(colorBounds(*s, 0xFFFFFFFF, 0xFF00FF00, true), (PixelRect{}));
    // Of the three set pixels only (2, 2) lies in this rectangle. Its alpha is 0x40 and the limit
    // is inclusive, so 0x40 hits and 0x41 does not.
    EXPECT_TRUE(anyOpaque(*s, {0, 0, 3, 3}, 0x40));
    EXPECT_FALSE(anyOpaque(*s, {0, 0, 3, 3}, 0x41));
    EXPECT_FALSE(anyOpaque(*s, {-5, -5, 4, 4}, 1));
    auto dot = surface(1, 1, true, 0xFFFFFFFF);
    // The positions put the dot over pixel (4, 1) of the first surface, which is solid. One step
    // to the left it lies over (3, 1), which is empty.
    EXPECT_TRUE(surfacesHit(*s, {10, 10}, 0xFF, *dot, {14, 11}, 1));
    EXPECT_FALSE(surfacesHit(*s, {10, 10}, 0xFF, *dot, {13, 11}, 1));
}

TEST(BitmapOps, NoiseIsInRangeAndFollowsTheSeed) {
    auto a = surface(16, 16, true, 0), b = surface(16, 16, true, 0), c = surface(16, 16, true, 0);
    // The arguments after the surface are the seed, the lowest and highest value, the channels and
    // the grey switch. A channel that is not asked for reads 0, except alpha, which is then 255.
    noise(*a, 7, 10, 20, kChannelRed | kChannelBlue, false);
    noise(*b, 7, 10, 20, kChannelRed | kChannelBlue, false);
    noise(*c, 8, 10, 20, kChannelRed | kChannelBlue, false);
    std::set<std::uint32_t> reds;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const std::uint32_t p = a->argb(x, y);
            EXPECT_EQ(p, b->argb(x, y));
            EXPECT_EQ(p >> 24, 255u);
            EXPECT_EQ((p >> 8) & 0xFF, 0u);
            EXPECT_GE((p >> 16) & 0xFF, 10u);
            EXPECT_LE((p >> 16) & 0xFF, 20u);
            EXPECT_GE(p & 0xFF, 10u);
            EXPECT_LE(p & 0xFF, 20u);
            reds.insert((p >> 16) & 0xFF);
        }
    // Both ends of the range count, so 10 to 20 makes 11 values.
    EXPECT_EQ(reds.size(), 11u);  // every value of the range turns up in 256 draws
    EXPECT_NE(compareSurfaces(*a, *c), nullptr);
    // In grey mode one value goes into all three colours, although only red is asked for.
    noise(*a, 3, 0, 255, kChannelRed, true);
    const std::uint32_t grey = a->argb(5, 5);
    EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF);
    EXPECT_EQ(grey & 0xFF, (grey >> 16) & 0xFF);
}

TEST(BitmapOps, PerlinNoiseIsSmoothSeededAndStitches) {
    PerlinOptions o;
    o.baseX = o.baseY = 16;
    o.octaves = 2;
    o.seed = 5;
    o.fractal = true;
    auto a = surface(64, 32, false, 0), b = surface(64, 32, false, 0);
    perlinNoise(*a, o);
    perlinNoise(*b, o);
    // Two runs with equal options must agree in every pixel, as nothing but the options may feed
    // the noise.
    EXPECT_FALSE(compareSurfaces(*a, *b));
    // Neighbours differ little: the noise is smooth at a base of 16 pixels.
    int largest = 0, lowest = 255, highest = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x + 1 < 64; ++x) {
            // The loop stops one column early so that x + 1 stays inside; lowest and highest
            // therefore leave out the last column.
            const int v = int(a->argb(x, y) & 0xFF), w = int(a->argb(x + 1, y) & 0xFF);
            largest = std::max(largest, std::abs(v - w));
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    EXPECT_LE(largest, 24);
    EXPECT_GT(highest - lowest, 40);  // and it is not flat
    o.seed = 6;
    perlinNoise(*b, o);
    EXPECT_TRUE(compareSurfaces(*a, *b));
    // Stitched, the left and right edges meet as neighbours do.
    o.stitch = true;
    perlinNoise(*a, o);
    int seam = 0;
    // Columns 0 and 63 lie side by side when the bitmap is tiled, so the limit of 24 for
    // neighbours applies to them too.
    for (int y = 0; y < 32; ++y)
        seam = std::max(seam, std::abs(int(a->argb(0, y) & 0xFF) - int(a->argb(63, y) & 0xFF)));
    EXPECT_LE(seam, 24);
}

TEST(BitmapOps, PixelDissolveVisitsEveryPixelOnceOverSuccessiveCalls) {
    auto src = surface(7, 5, true, 0xFFFF0000);
    auto dst = surface(7, 5, true, 0);
    std::int64_t seed = 11;
    int previous = 0;
    for (int call = 0; call < 5; ++call) {
        // Each call returns the seed from which the next one goes on. Five calls of 7 pixels make
        // up the 35 pixels of the bitmap.
        seed = pixelDissolve(*dst, *src, src->rect(), {0, 0}, seed, 7, 0);
        int red = 0;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) red += dst->argb(x, y) == 0xFFFF0000u;
        // Exactly 7 new red pixels per call means that none was visited twice; a repeat would
        // leave the count short.
        EXPECT_EQ(red, previous + 7) << call;
        previous = red;
    }
    // Into itself, the dissolved pixels take the fill colour.
    pixelDissolve(*dst, *dst, dst->rect(), {0, 0}, 0, 35, 0xFF0000FF);
    // This looks for pixels that are not the fill colour, so the empty rectangle means that all 35
    // were replaced.
    EXPECT_EQ(colorBounds(*dst, 0xFFFFFFFF, 0xFF0000FF, false), (PixelRect{}));
}

TEST(BitmapOps, PaletteMapSumsTheTables) {
    auto src = surface(1, 1, true, 0xFF030201);
    auto dst = surface(1, 1, true, 0);
    Palettes p;
    // Only red and blue get a table. Entries are whole ARGB values, so a table can write into
    // channels other than its own.
    p.red.emplace();
    p.blue.emplace();
    for (std::uint32_t i = 0; i < 256; ++i) {
        (*p.red)[i] = 0xFF000000u | (i * 16) << 16;
        (*p.blue)[i] = i * 32;
    }
    // Green passes through; alpha passes through too and adds to the red table's 0xFF.
    paletteMap(*dst, *src, src->rect(), {0, 0}, p);
    // Red 3 gives 0xFF300000, green 2 adds 0x200, blue 1 adds 0x20 and the source alpha adds
    // 0xFF000000. The sum wraps at 32 bits to 0xFE300220, so the alpha ends at 0xFE.
    EXPECT_EQ(dst->argb(0, 0), ((0xFF000000u | 0x30u << 16) + (0x02u << 8) + 0x20u + 0xFF000000u));
}

TEST(BitmapOps, MergeWeighsEachChannel) {
    auto src = surface(1, 1, true, 0xFFFF8000);
    auto dst = surface(1, 1, true, 0xFF0080FF);
    // The weights run to 256 and stand for red, green, blue and alpha. 256 takes the source, 0
    // keeps the target, and 128 takes half of both: green is 0x80 on either side and stays 0x80.
    merge(*dst, *src, src->rect(), {0, 0}, {256, 128, 0, 256});
    EXPECT_EQ(dst->argb(0, 0), 0xFFFF80FFu);
    auto d2 = surface(1, 1, true, 0xFF000000);
    merge(*d2, *src, src->rect(), {0, 0}, {64, 0, 0, 256});
    // Red is 255 * 64 / 256 = 63.75, cut down to 63 or 0x3F, not rounded.
    EXPECT_EQ(d2->argb(0, 0), 0xFF3F0000u);
}

TEST(BitmapOps, ScrollMovesAndLeavesTheRest) {
    struct Case {
        int dx, dy;
    };
    for (const Case c : {Case{1, 0}, Case{-2, 1}, Case{0, -1}, Case{3, 2}}) {
        auto s = surface(4, 3, false, 0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) s->setArgb(x, y, 0xFF000000u | std::uint32_t(y * 4 + x));
        scroll(*s, c.dx, c.dy);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                // A pixel takes the value found at its place less the shift. Where that lies
                // outside the bitmap it keeps its own: shifted right by 1, the first row 0, 1, 2,
                // 3 becomes 0, 0, 1, 2.
                const int fx = x - c.dx, fy = y - c.dy;
                const bool moved = fx >= 0 && fy >= 0 && fx < 4 && fy < 3;
                const int expected = moved ? fy * 4 + fx : y * 4 + x;
                EXPECT_EQ(int(s->argb(x, y) & 0xFF), expected) << c.dx << "," << c.dy;
            }
    }
}

}  // namespace
}  // namespace swf
