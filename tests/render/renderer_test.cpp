// Whole movies drawn by the renderer: placements, nesting, masks, colour transforms, blend
// modes, filters, morphs, bitmaps and quality, checked at pixels a person can work out.

#include "swf/render/renderer.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "movie_scene.h"
#include "swf/render/character_cache.h"

namespace swf::render {
namespace {

using namespace test;

const QRgb white = qRgb(255, 255, 255), red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);

int count(const QImage& image, QRgb c, QRect area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += image.pixel(x, y) == c;
    return n;
}

TEST(Renderer, PlacedSquareCoversExactlyItsPixelsOnTheBackground) {
    MovieBuilder m;
    m.stage({0, 40 * kPx, 0, 30 * kPx}).background(0, 0, 255);
    m.tag(kDefineShape3, rectShape(1, 0, 0, 10, 10, {255, 0, 0, 255}));
    m.tag(kPlaceObject2, placeObject(placeAt(1, 1, 12, 7)));
    m.showFrame();
    Scene scene(m.build());
    const QImage image = scene.render();
    ASSERT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(count(image, red, image.rect()), 100);
    EXPECT_EQ(count(image, red, QRect(12, 7, 10, 10)), 100);
    EXPECT_EQ(count(image, blue, image.rect()), 40 * 30 - 100);
    // Twice the zoom, four times the pixels.
    EXPECT_EQ(count(scene.render(Renderer::Quality::High, 2.0), red, QRect(0, 0, 80, 60)), 400);
}

TEST(Renderer, SharedEdgeWithBothFillSidesAndAHole) {
    // Red square with a hole, blue square beside it; their shared edge is written once with
    // blue as fill 0 (its left, going down) and red as fill 1.
    MovieBuilder m = stageOf(40, 20);
    ShapeDesc s;
    s.fills = {Fill::solid({255, 0, 0, 255}), Fill::solid({0, 0, 255, 255})};
    s.moveStyle(0, 0, 0, 1, -1).lineBy(20 * kPx, 0);
    s.style(2, 1, -1).lineBy(0, 20 * kPx);
    s.style(0, 1, -1).lineBy(-20 * kPx, 0).lineBy(0, -20 * kPx);
    s.moveStyle(20 * kPx, 20 * kPx, 2, 0, -1)
        .lineBy(20 * kPx, 0)
        .lineBy(0, -20 * kPx)
        .lineBy(-20 * kPx, 0);
    s.moveStyle(5 * kPx, 5 * kPx, 1, 0, -1)  // the hole, red on its outside
        .lineBy(10 * kPx, 0)
        .lineBy(0, 10 * kPx)
        .lineBy(-10 * kPx, 0)
        .lineBy(0, -10 * kPx);
    m.tag(kDefineShape3, defineShape(1, {0, 40 * kPx, 0, 20 * kPx}, s, 3));
    m.tag(kPlaceObject2, placeObject(placeAt(1, 1)));
    m.showFrame();
    const QImage image = Scene(m.build()).render();
    EXPECT_EQ(count(image, red, QRect(0, 0, 20, 20)), 400 - 100);
    EXPECT_EQ(count(image, white, QRect(5, 5, 10, 10)), 100);
    EXPECT_EQ(count(image, blue, QRect(20, 0, 20, 20)), 400);
}

TEST(Renderer, GradientFillSampledAtKnownPoints) {
    // A linear gradient from black to white across a 64-pixel wide rectangle.
    MovieBuilder m = stageOf(64, 8);
    swf::testing::Matrix gm;
    gm.scaleX = gm.scaleY = 64 * kPx / 32768.0;
    gm.translateX = 32 * kPx;
    const Fill gradient =
        Fill::gradient(0x10, gm, {{0, {0, 0, 0, 255}}, {255, {255, 255, 255, 255}}});
    m.tag(kDefineShape3,
          defineShape(1, {0, 64 * kPx, 0, 8 * kPx}, rectDesc(0, 0, 64, 8, gradient), 3));
    m.tag(kPlaceObject2, placeObject(placeAt(1, 1)));
    m.showFrame();
    const QImage image = Scene(m.build()).render();
    EXPECT_NEAR(qRed(image.pixel(0, 4)), 2, 4);
    EXPECT_NEAR(qRed(image.pixel(16, 4)), 66, 4);
    EXPECT_NEAR(qRed(image.pixel(32, 4)), 130, 4);
    EXPECT_NEAR(qRed(image.pixel(63, 4)), 253, 4);
}

TEST(Renderer, MaskCutsACircleOutOfWhatItCovers) {
    MovieBuilder m = stageOf(60, 40);
    m.tag(kDefineShape3, circleShape(1, 20, 20, 15, {0, 0, 0, 255}));
    m.tag(kDefineShape3, rectShape(2, 0, 0, 60, 40, {255, 0, 0, 255}));
    m.tag(kDefineShape3, rectShape(3, 50, 0, 60, 10, {0, 0, 255, 255}));
    Place mask = placeAt(1, 1);
    mask.clipDepth = 2;
    m.tag(kPlaceObject2, placeObject(mask));
    m.tag(kPlaceObject2, placeObject(placeAt(2, 2)));
    m.tag(kPlaceObject2, placeObject(placeAt(3, 3)));  // above the clip depth: not masked
    m.showFrame();
    const QImage image = Scene(m.build()).render();
    EXPECT_EQ(image.pixel(20, 20), red);
    EXPECT_EQ(image.pixel(20, 7), red);
    EXPECT_EQ(image.pixel(8, 8), white);  // inside the square around the circle, outside it
    EXPECT_EQ(image.pixel(40, 20), white);
    EXPECT_EQ(image.pixel(55, 5), blue);
    // The masked area is the circle's: pi * 15^2 = 707 pixels, give or take its edge.
    int mostlyRed = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) mostlyRed += qGreen(image.pixel(x, y)) < 128;
    EXPECT_NEAR(mostlyRed, 707, 30);
}

TEST(Renderer, NestedMasksIntersect) {
    MovieBuilder m = stageOf(40, 20);
    m.tag(kDefineShape3, rectShape(1, 0, 0, 25, 20, {0, 0, 0, 255}));
    m.tag(kDefineShape3, rectShape(2, 15, 0, 40, 20, {0, 0, 0, 255}));
    m.tag(kDefineShape3, rectShape(3, 0, 0, 40, 20, {255, 0, 0, 255}));
    Place outer = placeAt(1, 1);
    outer.clipDepth = 10;
    Place inner = placeAt(2, 2);
    inner.clipDepth = 5;
    m.tag(kPlaceObject2, placeObject(outer));
    m.tag(kPlaceObject2, placeObject(inner));
    m.tag(kPlaceObject2, placeObject(placeAt(3, 3)));
    m.showFrame();
    const QImage image = Scene(m.build()).render();
    EXPECT_EQ(count(image, red, image.rect()), 10 * 20);
    EXPECT_EQ(count(image, red, QRect(15, 0, 10, 20)), 10 * 20);
}

TEST(Renderer, ColourTransformsComposeThroughNestedSprites) {
    MovieBuilder m = stageOf(20, 20);
    m.tag(kDefineShape3, rectShape(1, 0, 0, 20, 20, {200, 100, 40, 255}));
    Place inner = placeAt(1, 1);
    inner.hasColorTransform = true;
    inner.colorTransform.hasMult = true;
    inner.colorTransform.mult[0] = 128;  // red halved
    Bytes spriteTags;
    appendTag(spriteTags, kPlaceObject2, placeObject(inner));
    appendTag(spriteTags, kShowFrame, {});
    m.tag(kDefineSprite, defineSprite(2, 1, spriteTags));
    Place outer = placeAt(1, 2);
    outer.hasColorTransform = true;
    outer.colorTransform.hasAdd = true;
    outer.colorTransform.add[0] = 10;   // then ten added
    outer.colorTransform.add[1] = 200;  // green past the top: clamped
    m.tag(kPlaceObject2, placeObject(outer));
    m.showFrame();
    const QImage image = Scene(m.build()).render();
    EXPECT_EQ(image.pixel(10, 10), qRgb(110, 255, 40));
}

TEST(Renderer, AlphaTransformBlendsWithTheBackground) {
    MovieBuilder m = stageOf(10, 10);
    m.tag(kDefineShape3, rectShape(1, 0, 0, 10, 10, {0, 0, 0, 255}));
    Place p = placeAt(1, 1);
    p.hasColorTransform = true;
    p.colorTransform.hasMult = true;
    p.colorTransform.mult[3] = 64;  // a quarter
    m.tag(kPlaceObject2, placeObject(p));
    m.showFrame();
    const QRgb c = Scene(m.build()).render().pixel(5, 5);
    EXPECT_NEAR(qRed(c), 191, 2);
}

TEST(Renderer, MorphAtRatios) {
    // A red 10x20 rectangle that grows into a blue 40x20 one.
    MovieBuilder m = stageOf(50, 20);
    ShapeDesc start, end;
    start.fills = {Fill::solid({255, 0, 0, 255})};
    end.fills = {Fill::solid({0, 0, 255, 255})};
    start.moveStyle(0, 0, -1, 1, -1)
        .lineBy(10 * kPx, 0)
        .lineBy(0, 20 * kPx)
        .lineBy(-10 * kPx, 0)
        .lineBy(0, -20 * kPx);
    end.moveTo(0, 0)
        .lineBy(40 * kPx, 0)
        .lineBy(0, 20 * kPx)
        .lineBy(-40 * kPx, 0)
        .lineBy(0, -20 * kPx);
    m.tag(kDefineMorphShape, defineMorphShape(1, 1, {0, 10 * kPx, 0, 20 * kPx},
                                              {0, 40 * kPx, 0, 20 * kPx}, start, end));
    struct Case {
        int ratio, width;
        QRgb color;
    };
    const Case cases[] = {{0, 10, red}, {32768, 25, qRgb(128, 0, 127)}, {65535, 40, blue}};
    for (const auto& c : cases) {
        Place p = placeAt(1, 1);
        p.ratio = c.ratio;
        p.move = c.ratio != 0;
        if (p.move) p.characterId = -1;
        m.tag(kPlaceObject2, placeObject(p));
        m.showFrame();
    }
    Scene scene(m.build());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        const QImage image = scene.render();
        int covered = 0;
        for (int x = 0; x < 50; ++x) covered += image.pixel(x, 10) != white;
        EXPECT_EQ(covered, c.width);
        EXPECT_TRUE(near(image.pixel(2, 10), c.color, 1));
        scene.player->advance();
    }
}

TEST(Renderer, RepeatingBitmapFill) {
    MovieBuilder m = stageOf(24, 12);
    // A 2x1 bitmap, red then blue, each bitmap pixel 3 screen pixels wide.
    m.tag(kDefineBitsLossless,
          defineBitsLossless(9, 5, 2, 1, 0, losslessPixels(1, {0xFFFF0000u, 0xFF0000FFu})));
    swf::testing::Matrix bm;
    bm.scaleX = bm.scaleY = 3 * kPx;
    m.tag(kDefineShape3, defineShape(1, {0, 24 * kPx, 0, 12 * kPx},
                                     rectDesc(0, 0, 24, 12, Fill::bitmap(9, bm, 0x42)), 3));
    m.tag(kPlaceObject2, placeObject(placeAt(1, 1)));
    m.showFrame();
    const QImage image = Scene(m.build()).render();
    for (int x = 0; x < 24; ++x)
        EXPECT_EQ(image.pixel(x, 6), (x / 3) % 2 ? blue : red) << "column " << x;
    EXPECT_EQ(image.pixel(4, 11), blue);  // and downwards too
}

TEST(Renderer, JpegWithAlphaPlaneAsBitmapFill) {
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(QColor(0, 200, 0));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "JPG", 100));
    Bytes alpha(16, 255);
    for (int i = 0; i < 8; ++i) alpha[i] = 0;  // the top half transparent
    MovieBuilder m = stageOf(4, 4);
    const Bytes zlibAlpha = zlibCompress(alpha);
    m.tag(kDefineBitsJPEG3, defineBitsJpeg(9, Bytes(jpeg.begin(), jpeg.end()), &zlibAlpha));
    swf::testing::Matrix bm;
    bm.scaleX = bm.scaleY = kPx;
    m.tag(kDefineShape3, defineShape(1, {0, 4 * kPx, 0, 4 * kPx},
                                     rectDesc(0, 0, 4, 4, Fill::bitmap(9, bm, 0x43)), 3));
    m.tag(kPlaceObject2, placeObject(placeAt(1, 1)));
    m.showFrame();
    const QImage image = Scene(m.build()).render();
    EXPECT_EQ(image.pixel(1, 0), white);
    EXPECT_TRUE(near(image.pixel(1, 3), qRgb(0, 200, 0), 6));
}

TEST(Renderer, BlendModesUseTheLayerBelow) {
    struct Case {
        int mode;
        QRgb expected;
    };
    // Grey (100) above orange-ish (200, 150, 50).
    const Case cases[] = {
        {3, qRgb(200 * 100 / 255, 150 * 100 / 255, 50 * 100 / 255)},  // multiply
        {7, qRgb(100, 50, 50)},                                       // difference
        {8, qRgb(255, 250, 150)},                                     // add
        {9, qRgb(100, 50, 0)},                                        // subtract
        {10, qRgb(55, 105, 205)},                                     // invert
        {11, qRgb(255, 255, 255)},  // alpha outside a layer: not drawn
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        MovieBuilder m = stageOf(20, 20);
        m.tag(kDefineShape3, rectShape(1, 0, 0, 20, 20, {200, 150, 50, 255}));
        m.tag(kDefineShape3, rectShape(2, 5, 5, 15, 15, {100, 100, 100, 255}));
        m.tag(kPlaceObject2, placeObject(placeAt(1, 1)));
        Place p = placeAt(2, 2);
        p.version = 3;
        p.blendMode = c.mode;
        m.tag(kPlaceObject3, placeObject(p));
        m.showFrame();
        const QImage image = Scene(m.build()).render();
        EXPECT_TRUE(near(image.pixel(10, 10), c.mode == 11 ? qRgb(200, 150, 50) : c.expected, 2))
            << std::hex << image.pixel(10, 10);
        EXPECT_EQ(image.pixel(2, 2), qRgb(200, 150, 50));
    }
}

TEST(Renderer, FiltersDrawOnALayer) {
    MovieBuilder m = stageOf(40, 40);
    m.tag(kDefineShape3, rectShape(1, 10, 10, 20, 20, {255, 0, 0, 255}));
    Place p = placeAt(1, 1);
    p.version = 3;
    FilterDesc shadow;
    shadow.kind = FilterDesc::DropShadow;
    shadow.color = {0, 0, 255, 255};
    shadow.blurX = shadow.blurY = 1;
    shadow.distance = 8;
    shadow.angle = 0;  // to the right
    p.filterList = filterList({shadow});
    m.tag(kPlaceObject3, placeObject(p));
    m.showFrame();
    Scene scene(m.build());
    const QImage image = scene.render();
    EXPECT_EQ(image.pixel(15, 15), red);
    EXPECT_EQ(image.pixel(25, 15), blue);
    EXPECT_EQ(image.pixel(29, 15), white);
    EXPECT_EQ(image.pixel(15, 25), white);
}

TEST(Renderer, ConvolutionKernelsWiderThanFifteenDraw) {
    // A 17x17 box average over a red 10x10 square on white: the layer is the square's own,
    // and past its edges lies the filter's colour, opaque black here.
    MovieBuilder m = stageOf(40, 40);
    m.tag(kDefineShape3, rectShape(1, 10, 10, 20, 20, {255, 0, 0, 255}));
    Place p = placeAt(1, 1);
    p.version = 3;
    FilterDesc convolution;
    convolution.kind = FilterDesc::Convolution;
    convolution.columns = convolution.rows = 17;
    p.filterList = filterList({convolution});
    m.tag(kPlaceObject3, placeObject(p));
    m.showFrame();
    Scene scene(m.build());
    const QImage image = scene.render();
    // At the centre (15, 15) the kernel spans 7..23 each way: 10 of its 17 columns and rows
    // are the square's (100 of 289 weights red), the rest black; alpha stays 255.
    const int r = int(std::lround(255.0 * 100 / 289));
    EXPECT_TRUE(near(image.pixel(15, 15), qRgb(r, 0, 0), 1)) << std::hex << image.pixel(15, 15);
    // At the corner (10, 10): 9 rows and columns of the square's, 81 weights.
    const int corner = int(std::lround(255.0 * 81 / 289));
    EXPECT_TRUE(near(image.pixel(10, 10), qRgb(corner, 0, 0), 1))
        << std::hex << image.pixel(10, 10);
    EXPECT_EQ(image.pixel(25, 15), white);
    EXPECT_EQ(scene.renderer->warnings().counts().count("filters cut short by the drawing budget"),
              0u);
    EXPECT_TRUE(findUndrawable(*scene.movie).counts().empty());
}

TEST(Renderer, ConvolutionKernelsPastTheBudgetAreLeftOut) {
    // 255x255 weights, each a read of every layer pixel: more than a picture may sweep.
    MovieBuilder m = stageOf(200, 200);
    m.tag(kDefineShape3, rectShape(1, 0, 0, 200, 200, {255, 0, 0, 255}));
    Place p = placeAt(1, 1);
    p.version = 3;
    FilterDesc convolution;
    convolution.kind = FilterDesc::Convolution;
    convolution.columns = convolution.rows = 255;
    p.filterList = filterList({convolution});
    m.tag(kPlaceObject3, placeObject(p));
    m.showFrame();
    Scene scene(m.build());
    const QImage image = scene.render();
    EXPECT_EQ(scene.renderer->warnings().counts().count("filters cut short by the drawing budget"),
              1u);
    EXPECT_EQ(image.pixel(100, 100), red);  // drawn without the filter
}

TEST(Renderer, FilterListsAndLayersAreBounded) {
    MovieBuilder m = stageOf(20, 20);
    m.tag(kDefineShape3, rectShape(1, 5, 5, 15, 15, {255, 0, 0, 255}));
    Place p = placeAt(1, 1);
    p.version = 3;
    FilterDesc far;
    far.kind = FilterDesc::DropShadow;
    far.distance = 30000;  // pixels: no layer is made that large
    std::vector<FilterDesc> many(40, FilterDesc{});
    many[0] = far;
    p.filterList = filterList(many);
    m.tag(kPlaceObject3, placeObject(p));
    m.showFrame();
    Scene scene(m.build());
    const QImage image = scene.render();
    EXPECT_GT(qRed(image.pixel(10, 10)), 100);  // drawn, blurred
    EXPECT_EQ(scene.renderer->warnings().counts().count("filters past the sixteenth not drawn"),
              1u);
}

TEST(Renderer, DeeplyNestedLayersStillDraw) {
    // Twelve sprites inside each other, each on a layer of its own, around a red square.
    MovieBuilder m = stageOf(20, 20);
    m.tag(kDefineShape3, rectShape(1, 5, 5, 15, 15, {255, 0, 0, 255}));
    std::uint16_t inner = 1;
    for (std::uint16_t id = 2; id <= 13; ++id) {
        Place p = placeAt(1, inner);
        p.version = 3;
        p.blendMode = 2;
        Bytes tags;
        appendTag(tags, kPlaceObject3, placeObject(p));
        appendTag(tags, kShowFrame, {});
        m.tag(kDefineSprite, defineSprite(id, 1, tags));
        inner = id;
    }
    m.tag(kPlaceObject2, placeObject(placeAt(1, inner)));
    m.showFrame();
    Scene scene(m.build());
    const QImage image = scene.render();
    EXPECT_EQ(image.pixel(10, 10), red);
    EXPECT_EQ(image.pixel(2, 2), white);
    EXPECT_EQ(
        scene.renderer->warnings().counts().count("layers nested too deep to blend or filter"), 1u);
}

TEST(Renderer, QualityLevels) {
    MovieBuilder m = stageOf(20, 20);
    m.tag(kDefineShape3, circleShape(1, 10, 10, 7.3, {0, 0, 0, 255}));
    swf::testing::Matrix bm;
    bm.scaleX = bm.scaleY = 10 * kPx;  // a 2x1 bitmap stretched to 20x10 pixels
    m.tag(kDefineBitsLossless,
          defineBitsLossless(9, 5, 2, 1, 0, losslessPixels(1, {0xFFFF0000u, 0xFF0000FFu})));
    m.tag(kDefineShape3, defineShape(2, {0, 20 * kPx, 0, 20 * kPx},
                                     rectDesc(0, 12, 20, 20, Fill::bitmap(9, bm, 0x40)), 3));
    m.tag(kPlaceObject2, placeObject(placeAt(1, 1)));
    m.tag(kPlaceObject2, placeObject(placeAt(2, 2)));
    m.showFrame();
    Scene scene(m.build());
    auto greyEdges = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x) {
                const int r = qRed(image.pixel(x, y));
                n += r > 10 && r < 245;
            }
        return n;
    };
    auto smoothed = [](const QImage& image) {
        const QRgb c = image.pixel(10, 16);  // where red meets blue
        return qRed(c) > 30 && qBlue(c) > 30;
    };
    const QImage low = scene.render(Renderer::Quality::Low);
    const QImage medium = scene.render(Renderer::Quality::Medium);
    const QImage high = scene.render(Renderer::Quality::High);
    EXPECT_EQ(greyEdges(low), 0);
    EXPECT_GT(greyEdges(medium), 10);
    EXPECT_GT(greyEdges(high), 10);
    EXPECT_FALSE(smoothed(low));
    EXPECT_FALSE(smoothed(medium));
    EXPECT_TRUE(smoothed(high));
}

TEST(Renderer, ShowAllFitsTheStageCentred) {
    const swf::Rect stage{0, 40 * kPx, 0, 20 * kPx};
    const QTransform t = Renderer::showAll(stage, QSize(100, 100));
    EXPECT_EQ(t.map(QPointF(0, 0)), QPointF(0, 25));
    EXPECT_EQ(t.map(QPointF(40 * kPx, 20 * kPx)), QPointF(100, 75));
    const QTransform tall = Renderer::showAll(stage, QSize(40, 200));
    EXPECT_EQ(tall.map(QPointF(40 * kPx, 0)), QPointF(40, 90));
}

TEST(Renderer, PreparedOncePerCharacterAndRatio) {
    MovieBuilder m = stageOf(10, 10);
    m.tag(kDefineShape3, rectShape(1, 0, 0, 10, 10, {0, 0, 0, 255}));
    m.showFrame();
    Scene scene(m.build());
    RenderWarnings warnings;
    CharacterCache cache(*scene.movie, warnings);
    const auto* def = scene.movie->dictionary.get<ShapeDefinition>(1);
    ASSERT_NE(def, nullptr);
    const PreparedShape* first = &cache.shape(*def);
    EXPECT_EQ(&cache.shape(*def), first);
    EXPECT_EQ(first->items.size(), 1u);
}

}  // namespace
}  // namespace swf::render
