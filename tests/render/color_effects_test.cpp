// Colour transforms, blend modes and filters, checked against arithmetic done by hand.

#include <gtest/gtest.h>

#include <QPainter>

#include "swf/render/blend_modes.h"
#include "swf/render/color_transform.h"
#include "swf/render/filters.h"

namespace swf::render {
namespace {

// Runs small images through colour transforms, layer blending and filters, and compares single
// pixels with values worked out by hand. Images are made here in premultiplied format, where
// pixel() returns the stored, premultiplied value and pixelColor() the straight colour, so
// expected values must be written in the matching form. The filter tests share one layer from
// squareLayer, whose known edges make each expected reach a matter of counting pixels. Exact
// comparisons are used where no rounding can occur, and tolerances elsewhere.
QImage filled(int w, int h, QColor c) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(c);
    return image;
}

void expectNear(QRgb actual, QRgb expected, int tolerance, const char* what = "") {
    EXPECT_NEAR(qRed(actual), qRed(expected), tolerance) << what;
    EXPECT_NEAR(qGreen(actual), qGreen(expected), tolerance) << what;
    EXPECT_NEAR(qBlue(actual), qBlue(expected), tolerance) << what;
    EXPECT_NEAR(qAlpha(actual), qAlpha(expected), tolerance) << what;
}

TEST(ColorTransformMath, MultiplyThenAddThenClamp) {
    struct Case {
        std::array<int, 4> mul256, add;
        QRgb in, out;
    };
    // Multipliers are in 256ths and the clamp comes last. In the last case red is 55 * -1 + 255 =
    // 200; clamping before the addition would give 255. In the third, 100 + 200 is cut to 255 and
    // 20 - 50 to 0.
    const Case cases[] = {
        {{256, 256, 256, 256}, {0, 0, 0, 0}, qRgba(10, 20, 30, 40), qRgba(10, 20, 30, 40)},
        {{128, 512, 0, 256}, {0, 0, 7, 0}, qRgba(100, 100, 100, 255), qRgba(50, 200, 7, 255)},
        {{256, 256, 256, 256},
         {200, -50, 0, -100},
         qRgba(100, 20, 5, 255),
         qRgba(255, 0, 5, 155)},  // both clamps
        {{-256, 256, 256, 128}, {255, 0, 0, 0}, qRgba(55, 0, 0, 200), qRgba(200, 0, 0, 100)},
    };
    for (const auto& c : cases) {
        const auto t = ColorTransform::fromFixed(c.mul256, c.add);
        EXPECT_EQ(t.applyStraight(c.in), c.out);
    }
    EXPECT_TRUE(ColorTransform{}.isIdentity());
    EXPECT_TRUE(ColorTransform::fromFixed({256, 256, 256, 100}, {0, 0, 0, 0}).onlyScalesAlpha());
    EXPECT_FALSE(ColorTransform::fromFixed({256, 256, 256, 256}, {0, 0, 1, 0}).onlyScalesAlpha());
}

TEST(ColorTransformMath, NestingComposesInnerFirst) {
    const auto inner = ColorTransform::fromFixed({128, 256, 256, 256}, {20, 0, 0, 0});
    const auto outer = ColorTransform::fromFixed({128, 256, 256, 128}, {0, 10, 0, 0});
    const QRgb c = qRgba(100, 50, 25, 200);
    // outer.after(inner) applies inner first. Red goes 100 to 70 (half plus 20), then to 35; green
    // gains 10 to reach 60; alpha is halved to 100. In the other order red goes to 50 and then to
    // 45.
    const auto both = outer.after(inner);
    EXPECT_EQ(both.applyStraight(c), outer.applyStraight(inner.applyStraight(c)));
    EXPECT_EQ(both.applyStraight(c), qRgba(35, 60, 25, 100));
    EXPECT_EQ(qRed(inner.after(outer).applyStraight(c)), 45);  // the other order
}

TEST(ColorTransformMath, PremultipliedImagesAreTransformedInStraightColour) {
    // The stored pixel is about 100,0,0 at alpha 128. Adding 255 to that blue would exceed the
    // alpha, so the transform has to go to straight colour, add, and premultiply again.
    const auto t = ColorTransform::fromFixed({256, 256, 256, 256}, {0, 0, 255, 0});
    QImage image = filled(2, 1, QColor(200, 0, 0, 128));
    image.setPixel(1, 0, 0);
    const QImage out = t.apply(image);
    expectNear(out.pixel(0, 0), qPremultiply(qRgba(200, 0, 255, 128)), 2);
    EXPECT_EQ(out.pixel(1, 0), 0u);  // nothing transparent is coloured in
}

TEST(BlendModes, EachModeComposesLikeItsFormula) {
    const QColor below(200, 100, 50), above(100, 150, 250);
    // Integer division rounds down, for example 200 * 100 / 255 = 78, and so screen gives 222. The
    // tolerance of 2 below covers other ways of rounding.
    auto m = [](int a, int b) { return a * b / 255; };
    auto screen = [](int a, int b) { return a + b - a * b / 255; };
    struct Case {
        BlendMode mode;
        QRgb expected;
    };
    // Add and Subtract stop at the ends of the range: 200 + 100 becomes 255, and 100 - 150 becomes
    // 0. Invert ignores the layer's colour and gives 255 minus what is below.
    const Case cases[] = {
        {BlendMode::Normal, above.rgb()},
        {BlendMode::Multiply, qRgb(m(200, 100), m(100, 150), m(50, 250))},
        {BlendMode::Screen, qRgb(screen(200, 100), screen(100, 150), screen(50, 250))},
        {BlendMode::Lighten, qRgb(200, 150, 250)},
        {BlendMode::Darken, qRgb(100, 100, 50)},
        {BlendMode::Difference, qRgb(100, 50, 200)},
        {BlendMode::Add, qRgb(255, 250, 255)},
        {BlendMode::Subtract, qRgb(100, 0, 0)},
        {BlendMode::Invert, qRgb(55, 155, 205)},
    };
    for (const auto& c : cases) {
        QImage target = filled(4, 4, below);
        QPainter p(&target);
        // The 2x2 layer at 1,1 covers pixels 1 and 2 both ways, so 0,0 has to keep its colour
        // exactly.
        EXPECT_TRUE(composeLayer(p, filled(2, 2, above), QPoint(1, 1), int(c.mode)));
        p.end();
        expectNear(target.pixel(1, 1), c.expected, 2, "inside");
        expectNear(target.pixel(0, 0), below.rgb(), 0, "outside is untouched");
    }
}

TEST(BlendModes, AlphaAndEraseCutTheLayerBelow) {
    QImage layer = filled(4, 4, QColor(0, 0, 0, 0));
    layer.setPixel(1, 1, qRgba(0, 0, 0, 255));
    // setPixel stores the value as given in this format, so a half transparent colour has to be
    // premultiplied first.
    layer.setPixel(2, 1, qPremultiply(qRgba(0, 0, 0, 128)));
    for (auto mode : {BlendMode::Alpha, BlendMode::Erase}) {
        QImage target = filled(6, 6, QColor(10, 200, 30));
        QPainter p(&target);
        EXPECT_TRUE(composeLayer(p, layer, QPoint(0, 0), int(mode)));
        p.end();
        // Alpha multiplies what is below by the layer's alpha, Erase by one minus it. The half
        // transparent pixel ends near 128 in both. At 5,5, beyond the 4x4 layer, Alpha must still
        // clear the target, as if the layer were transparent there.
        const bool keep = mode == BlendMode::Alpha;
        EXPECT_EQ(qAlpha(target.pixel(1, 1)), keep ? 255 : 0);
        EXPECT_NEAR(qAlpha(target.pixel(2, 1)), 128, 2);
        EXPECT_EQ(qAlpha(target.pixel(3, 3)), keep ? 0 : 255);
        EXPECT_EQ(qAlpha(target.pixel(5, 5)), keep ? 0 : 255) << "outside the layer's rectangle";
    }
    EXPECT_TRUE(actsOnParentLayer(int(BlendMode::Erase)));
    EXPECT_FALSE(needsLayer(0));
    EXPECT_FALSE(compositionModeFor(99).has_value());
}

// A white 10x10 square in the middle of a transparent 40x40 layer.
QImage squareLayer(QColor c = Qt::white) {
    QImage image = filled(40, 40, Qt::transparent);
    // The square covers pixels 15 to 24 both ways; the filter tests count their distances from
    // these edges. The temporary painter ends with this statement, before the image is returned.
    QPainter(&image).fillRect(15, 15, 10, 10, c);
    return image;
}

TEST(Filters, BoxBlurSpreadsByItsWindowAndKeepsTheTotal) {
    const QImage src = squareLayer();
    // Summed alpha measures how much of the square is left. Blurring only spreads it, so the sum
    // should stay near 100 * 255, apart from rounding in each pixel.
    auto total = [](const QImage& im) {
        long sum = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x) sum += qAlpha(im.pixel(x, y));
        return sum;
    };
    // At x = 13 the window spans 11 to 15 and meets one column of the square, hence 255 / 5. At x
    // = 12 it ends at 14 and meets none.
    const QImage one = applyBlur(src, {5, 1, 1});
    // A 5-pixel window reaches 2 pixels either side, horizontally only.
    EXPECT_GT(qAlpha(one.pixel(13, 20)), 0);
    EXPECT_EQ(qAlpha(one.pixel(12, 20)), 0);
    EXPECT_EQ(qAlpha(one.pixel(20, 14)), 0);
    EXPECT_NEAR(qAlpha(one.pixel(13, 20)), 255 / 5, 1);
    EXPECT_NEAR(total(one), total(src), 40 * 4);
    const QImage three = applyBlur(src, {5, 5, 3});
    EXPECT_GT(qAlpha(three.pixel(9, 20)), 0);  // three passes reach three times as far
    EXPECT_NEAR(total(three), total(src), 40 * 40 * 2);
    // Three passes of 2 pixels reach 6, the least the margin may be without cutting off the blur;
    // 12 keeps it from growing needlessly.
    EXPECT_LE(filterMargin(BlurParams{5, 5, 3}), 12);
    EXPECT_GE(filterMargin(BlurParams{5, 5, 3}), 6);
}

TEST(Filters, DropShadowSitsAtItsOffsetBehindTheObject) {
    ShadowParams f;
    f.color = QColor(255, 0, 0);
    f.blurX = f.blurY = 1;
    f.angle = 0;  // to the right
    // The shadow is the square moved to columns 21 to 30 in the same rows. A blur of 1 leaves its
    // edges sharp, so column 30 is fully red and column 31 empty.
    f.distance = 6;
    const QImage out = applyShadow(squareLayer(), f);
    EXPECT_EQ(out.pixel(20, 20), qRgb(255, 255, 255));  // the object stays on top
    EXPECT_EQ(out.pixel(28, 20), qRgb(255, 0, 0));      // shadow beyond its right edge
    EXPECT_EQ(out.pixel(30, 20), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(out.pixel(31, 20)), 0);
    EXPECT_EQ(qAlpha(out.pixel(16, 26)), 0);  // nothing below

    f.knockout = true;
    const QImage knocked = applyShadow(squareLayer(), f);
    EXPECT_EQ(qAlpha(knocked.pixel(18, 20)), 0);  // the object is cut out of its shadow
    EXPECT_EQ(knocked.pixel(28, 20), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(knocked.pixel(27, 20)), 255);
}

TEST(Filters, GlowInnerAndOuter) {
    ShadowParams glow;
    glow.color = QColor(0, 0, 255);
    glow.distance = 0;
    glow.blurX = glow.blurY = 5;
    // At x = 14 the window of 5 covers two columns of the square, and the strength doubles 2/5 to
    // 4/5, well above the alpha asked for below.
    glow.strength = 2;
    const QImage outer = applyShadow(squareLayer(), glow);
    EXPECT_EQ(outer.pixelColor(14, 20).blue(), 255);  // pixel() is premultiplied
    EXPECT_GT(qAlpha(outer.pixel(14, 20)), 100);      // just outside the edge
    EXPECT_EQ(outer.pixel(20, 20), qRgb(255, 255, 255));

    // An inner glow spreads from the outside in. At x = 15 two of the five columns lie outside, so
    // blue covers about 4/5 and red falls to about 51. At x = 20 the window is wholly inside and
    // nothing changes. As nothing is drawn beyond the object, the margin is 0.
    glow.inner = true;
    const QImage inner = applyShadow(squareLayer(), glow);
    EXPECT_EQ(qAlpha(inner.pixel(14, 20)), 0);  // nothing outside
    const QRgb edge = inner.pixel(15, 20), middle = inner.pixel(20, 20);
    EXPECT_LT(qRed(edge), 160);              // blue has covered the edge...
    EXPECT_EQ(middle, qRgb(255, 255, 255));  // ...but not the middle
    EXPECT_EQ(filterMargin(glow), 0);
}

TEST(Filters, BevelLightsOneEdgeAndShadesTheOther) {
    BevelParams bevel;
    bevel.shadowColor = Qt::black;
    bevel.highlightColor = Qt::white;
    bevel.blurX = bevel.blurY = 1;
    // At 45 degrees a distance of 4 is about 2.8 pixels each way. That sets the width of the lit
    // and shaded bands, and why 13,13 and 26,26 are still reached when the bevel lies outside.
    bevel.distance = 4;
    bevel.angle = M_PI / 4;  // light from the top left, shadow to the bottom right
    const QImage grey = squareLayer(QColor(128, 128, 128));
    const QImage inner = applyBevel(grey, bevel);
    EXPECT_GT(qRed(inner.pixel(15, 15)), 200);  // top-left inner edge lit
    EXPECT_LT(qRed(inner.pixel(24, 24)), 60);   // bottom-right inner edge shaded
    EXPECT_EQ(inner.pixel(20, 20), qRgb(128, 128, 128));
    EXPECT_EQ(qAlpha(inner.pixel(27, 27)), 0);  // nothing outside

    bevel.placement = BevelParams::Placement::Outer;
    const QImage outer = applyBevel(grey, bevel);
    EXPECT_EQ(outer.pixel(20, 20), qRgb(128, 128, 128));
    EXPECT_EQ(outer.pixel(24, 24), qRgb(128, 128, 128));  // the object itself untouched
    EXPECT_GT(qAlpha(outer.pixel(26, 26)), 100);          // the shadow falls outside
    EXPECT_LT(outer.pixelColor(26, 26).red(), 60);
    EXPECT_GT(outer.pixelColor(13, 13).red(), 200);  // and the highlight opposite
    EXPECT_GT(filterMargin(bevel), 2);
}

// A gradient bevel colours the lit edge by the start of its gradient, the shaded edge by its end
// and leaves the middle (no edge) to the middle colour: here nothing.
TEST(Filters, GradientBevelColoursEachEdgeByItsSideOfTheGradient) {
    BevelParams bevel;
    bevel.blurX = bevel.blurY = 1;
    bevel.distance = 4;
    bevel.angle = M_PI / 4;  // light from the top left, shadow to the bottom right
    // Entries 96 to 159 stay transparent around the middle, which stands for no edge. Flat parts
    // therefore show the object's own grey, or nothing when it is knocked out.
    bevel.gradient.assign(256, 0);
    for (int i = 0; i < 96; ++i) bevel.gradient[std::size_t(i)] = qRgba(255, 0, 0, 255);
    for (int i = 160; i < 256; ++i) bevel.gradient[std::size_t(i)] = qRgba(0, 0, 255, 255);
    const QImage grey = squareLayer(QColor(128, 128, 128));
    struct Case {
        BevelParams::Placement placement;
        bool knockout;
        std::vector<std::pair<QPoint, QRgb>> pixels;
    };
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), greyPixel = qRgb(128, 128, 128);
    using P = BevelParams::Placement;
    // Inner colours only pixels of the object, Outer only those around it, and Full both, so 13,13
    // and 15,15 are red together. With knockout the coloured bands remain on the object's area
    // while its grey disappears.
    const Case cases[] = {
        {P::Inner,
         false,
         {{{15, 15}, red}, {{24, 24}, blue}, {{20, 20}, greyPixel}, {{27, 27}, 0}}},
        {P::Outer,
         false,
         {{{13, 13}, red}, {{26, 26}, blue}, {{24, 24}, greyPixel}, {{20, 20}, greyPixel}}},
        {P::Full,
         false,
         {{{13, 13}, red}, {{15, 15}, red}, {{26, 26}, blue}, {{20, 20}, greyPixel}}},
        {P::Full, true, {{{15, 15}, red}, {{24, 24}, blue}, {{20, 20}, 0}, {{5, 5}, 0}}},
    };
    for (const Case& c : cases) {
        // The same parameters serve all cases, so both varying fields are set each time and
        // nothing carries over from the case before.
        bevel.placement = c.placement;
        bevel.knockout = c.knockout;
        const QImage out = applyBevel(grey, bevel);
        for (const auto& [at, want] : c.pixels)
            EXPECT_EQ(out.pixel(at), want) << int(c.placement) << " knockout " << c.knockout
                                           << " at " << at.x() << "," << at.y();
    }
}

TEST(Filters, GradientGlowColoursByCoverage) {
    ShadowParams glow;
    glow.distance = 0;
    glow.blurX = glow.blurY = 5;
    glow.strength = 2;
    // The order of the three fills matters, as each overwrites the low end of the one before.
    // Coverage picks the entry: 4/5 gives about 204, blue; 2/5 gives about 102, red; none gives
    // entry 0, transparent.
    glow.gradient.assign(256, qRgba(0, 0, 255, 255));                        // strong: blue
    for (int i = 0; i < 128; ++i) glow.gradient[i] = qRgba(255, 0, 0, 255);  // faint: red
    for (int i = 0; i < 10; ++i) glow.gradient[i] = 0;                       // none: nothing
    const QImage out = applyShadow(squareLayer(), glow);
    EXPECT_EQ(out.pixel(14, 20), qRgb(0, 0, 255));  // next to the edge: 2 * 2/5 covered
    EXPECT_EQ(out.pixel(13, 20), qRgb(255, 0, 0));  // a pixel further: 2 * 1/5
    EXPECT_EQ(out.pixel(11, 20), 0u);
    EXPECT_EQ(out.pixel(20, 20), qRgb(255, 255, 255));
}

TEST(Filters, ConvolutionAveragesItsKernel) {
    ConvolutionParams box;
    box.columns = box.rows = 3;
    // Nine equal weights with a divisor of 9 make a plain average, so a fully covered pixel such
    // as 20,20 comes out unchanged.
    box.weights.assign(9, 1.f);
    box.divisor = 9;
    box.clamp = false;
    const QImage out = applyConvolution(squareLayer(), box);
    EXPECT_NEAR(qAlpha(out.pixel(14, 20)), 255 / 3, 2);  // one column of three covered
    EXPECT_NEAR(qAlpha(out.pixel(14, 14)), 255 / 9, 2);  // the corner: one of nine
    EXPECT_EQ(out.pixel(20, 20), qRgb(255, 255, 255));
    // With alpha preserved, a pixel that was transparent stays so, even though its neighbours now
    // average to a third.
    box.preserveAlpha = true;
    EXPECT_EQ(qAlpha(applyConvolution(squareLayer(), box).pixel(14, 20)), 0);
}

TEST(Filters, ColorMatrixWorksOnStraightColour) {
    // Swap red and blue, halve alpha, add 10 to green.
    const ColorMatrix swap = {0, 0, 1, 0, 0, 0, 1, 0, 0, 10, 1, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0};
    QImage image = filled(1, 1, QColor(200, 100, 50, 255));
    expectNear(applyColorMatrix(image, swap).pixel(0, 0), qPremultiply(qRgba(50, 110, 200, 128)),
               1);
}

}  // namespace
}  // namespace swf::render
