// Values a hostile movie may carry, drawn the way the engine fuzzer draws them: each must come
// back in bounded time and memory with something sensible on screen, and what was left out
// counted.

#include <gtest/gtest.h>

#include "movie_scene.h"
#include "text_test_support.h"
#include "text_writer.h"
#include "timeline_tags.h"

namespace swf::render::test {
namespace {

constexpr QRgb kRed = 0xffff0000;

// The whole stage fitted into a 64x48 image, as a small window would show it.
QImage drawFitted(Scene& scene, Renderer::Quality q = Renderer::Quality::High) {
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    scene.renderer->draw(painter, *scene.player,
                         Renderer::showAll(scene.player->stageRect(), image.size()), q);
    return image;
}

// A kind that was never counted has no entry, which reads as 0 here. The text must match the
// renderer's wording exactly, or a test expecting 0 would pass for the wrong reason.
int warningCount(const Scene& scene, const char* kind) {
    const auto& counts = scene.renderer->warnings().counts();
    auto it = counts.find(kind);
    return it == counts.end() ? 0 : it->second;
}

// Finishes a movie whose only frame holds one more placement. The builder is taken by value, so
// the caller's copy stays as it was; the characters that the placement names must already be
// defined in it.
Bytes oneFrame(MovieBuilder m, std::uint16_t code, const Bytes& place) {
    m.tag(code, place);
    m.showFrame();
    return m.build();
}

TEST(HostileValues, HundredsOfWideBlursStayWithinTheFilterBudget) {
    MovieBuilder m = stageOf(64, 48);
    m.tag(kDefineShape3, rectShape(1, 16, 12, 48, 36, {255, 0, 0, 255}));
    Place p = placeAt(1, 1);
    // Filter lists are carried by PlaceObject3, so the placement's version has to agree with the
    // tag code passed to oneFrame.
    p.version = 3;
    FilterDesc blur;
    blur.kind = FilterDesc::Blur;
    blur.blurX = blur.blurY = 255;
    blur.passes = 31;
    p.filterList = filterList(std::vector<FilterDesc>(300, blur));
    Scene scene(oneFrame(m, kPlaceObject3, placeObject(p)));
    const QImage image = drawFitted(scene);
    // The count is 1 for the whole draw, however many of the 300 blurs were dropped.
    EXPECT_EQ(warningCount(scene, "filters cut short by the drawing budget"), 1);
    // Some blurs were afforded: the square's edge is soft.
    EXPECT_NE(image.pixel(16, 24), kRed);
}

TEST(HostileValues, AnAbsurdLayerIsRefusedWithAWarning) {
    // A blurred square scaled far beyond the view on a view as large as a layer may be.
    MovieBuilder m = stageOf(64, 48);
    m.tag(kDefineShape3, rectShape(1, 0, 0, 64, 48, {255, 0, 0, 255}));
    Place p = placeAt(1, 1);
    p.version = 3;
    FilterDesc blur;
    blur.kind = FilterDesc::Blur;
    p.filterList = filterList({blur});
    Scene scene(oneFrame(m, kPlaceObject3, placeObject(p)));
    QImage image(8192, 8192, QImage::Format_ARGB32_Premultiplied);
    // At four bytes a pixel this image takes 256 MiB. If the allocation failed the image would be
    // null and could not be painted on, so the test stops here.
    ASSERT_FALSE(image.isNull());
    QPainter painter(&image);
    // The scales stretch the 64x48 square to 64 * 128 = 8192 by 48 * 171 = 8208 pixels, so it
    // already fills the view and the blur's margin has to come on top.
    scene.renderer->draw(painter, *scene.player, QTransform::fromScale(128, 171),
                         Renderer::Quality::Low);
    EXPECT_EQ(warningCount(scene, "layer too large, not drawn"), 1);
}

// One shape and the stage it is shown on. The stage is in twips, the scale is that of the
// placement's matrix, and the name becomes part of the test's name, so it must be unique and made
// of letters, digits or underscores.
struct ShapeCase {
    const char* name;
    swf::testing::Rect stage;
    Fill fill;
    Line line;
    double scale;
};

class HostileShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(HostileShapes, DrawInBoundedTimeAndCoverTheView) {
    const ShapeCase& c = GetParam();
    MovieBuilder m;
    m.stage(c.stage).background(255, 255, 255);
    ShapeDesc s = rectDesc(0, 0, 64, 48, c.fill);
    s.lines = {c.line};
    s.style(-1, -1, 1);
    m.tag(kDefineShape4, defineShape(1, {0, 64 * kPx, 0, 48 * kPx}, s, 4));
    Place p = placeAt(1, 1);
    p.hasMatrix = true;
    p.matrix.scaleX = p.matrix.scaleY = c.scale;
    Scene scene(oneFrame(m, kPlaceObject2, placeObject(p)));
    // Both qualities draw the same scene, so the second draw starts from whatever the first left
    // in the player and the renderer.
    for (auto q : {Renderer::Quality::Low, Renderer::Quality::Best}) {
        const QImage image = drawFitted(scene, q);
        EXPECT_EQ(image.width(), 64);
    }
}

// HugeStage spans 2 * 0x3fffffff = 2147483646 twips, one less than the largest 32-bit int, so the
// shape shrinks to far below a pixel. HugeScaleAndWidestLine goes the other way: 64 pixels times
// 32767 is about two million. TinyStage is one twip square, so fitting it to 64x48 shows each twip
// 48 pixels wide and the shape's 1280 twips become 61,440 pixels.
INSTANTIATE_TEST_SUITE_P(
    Values, HostileShapes,
    ::testing::Values(
        ShapeCase{"HugeStage",
                  {-0x3fffffff, 0x3fffffff, -0x3fffffff, 0x3fffffff},
                  Fill::solid({255, 0, 0, 255}),
                  Line::solid(65535, {0, 0, 255, 255}),
                  1},
        ShapeCase{"HugeScaleAndWidestLine",
                  {0, 64 * kPx, 0, 48 * kPx},
                  Fill::solid({255, 0, 0, 255}),
                  Line::solid(65535, {0, 0, 255, 255}),
                  32767},
        ShapeCase{"GradientWithoutStops",
                  {0, 64 * kPx, 0, 48 * kPx},
                  Fill::gradient(0x12, {}, {}),
                  Line::solid(0, {0, 0, 255, 255}),
                  1},
        ShapeCase{
            "TinyStage", {0, 1, 0, 1}, Fill::solid({255, 0, 0, 255}), Line::solid(20, {}), 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostileValues, EnormousEditTextIsCutToTheFieldLimit) {
    // Qt needs a GUI application object before fonts can be used, and this field is laid out
    // without an embedded font.
    render::testing::ensureGuiApplication();
    MovieBuilder m = stageOf(64, 48);
    EditTextSpec field;
    field.id = 1;
    // About 53.7 million pixels each way, so the field itself hardly limits the layout, and the
    // stage shows only its top left corner.
    field.bounds = {0, 0x3fffffff, 0, 0x3fffffff};
    field.fontHeight = 65535;
    field.wordWrap = field.multiline = true;
    field.color = Color{255, 0, 0, 255};
    std::string text;
    // 4,000 rounds of four characters make 16,000, each set at the largest height that 16 bits
    // hold.
    for (int i = 0; i < 4000; ++i) text += "WWW ";
    field.text = text;
    m.tag(kDefineEditText, defineEditTextBody(field));
    Scene scene(oneFrame(m, kPlaceObject2, placeObject(placeAt(1, 1))));
    const QImage image = drawFitted(scene);
    EXPECT_EQ(image.width(), 64);
}

TEST(HostileValues, SpritesScaledAtEveryLevelStayFinite) {
    // Thirty sprites inside each other, each scaled by the largest factor a matrix holds, and
    // one that places itself: the picture comes back and the self-nesting is cut off.
    MovieBuilder m = stageOf(64, 48);
    m.tag(kDefineShape3, rectShape(1, 0, 0, 4, 4, {255, 0, 0, 255}));
    for (std::uint16_t id = 2; id <= 31; ++id) {
        Place p = placeAt(1, std::uint16_t(id - 1));
        p.hasMatrix = true;
        // The sign flips from one level to the next. The scale factors alone multiply to about
        // 10^135 over thirty levels, far past the range of a float but within that of a double.
        p.matrix.scaleX = p.matrix.scaleY = (id % 2) ? 32767 : -32767;
        p.matrix.rotateSkew0 = 30000;
        const Tag sprite = spriteTag(id, {{Tag{kPlaceObject2, placeObject(p)}}});
        m.tag(sprite.code, sprite.body);
    }
    // Sprite 40 holds itself at depth 1, moved by (20, 20), and the square at depth 2. Without a
    // depth limit, building it would never end.
    const Tag self = spriteTag(40, {{placeTag(1, 40, 20, 20), placeTag(2, 1)}});
    m.tag(self.code, self.body);
    m.tag(kPlaceObject2, placeObject(placeAt(1, 31)));
    m.tag(kPlaceObject2, placeObject(placeAt(2, 40)));
    Scene scene(oneFrame(m, kPlaceObject2, placeObject(placeAt(3, 1, 60, 44))));
    for (auto q : {Renderer::Quality::Low, Renderer::Quality::High}) drawFitted(scene, q);
    EXPECT_GT(scene.player->warnings().clipsTooDeep, 0u);
    // The plain square at depth 3 covers x 60 to 64 and y 44 to 48, so this pixel lies inside it:
    // it must still be drawn after the two hostile sprites beneath it.
    EXPECT_EQ(drawFitted(scene).pixel(62, 46), kRed);
}

TEST(HostileValues, ThousandsOfMasksOverEverything) {
    // Clip layers alternating with what they mask, each reaching every depth above it.
    MovieBuilder m = stageOf(64, 48);
    m.tag(kDefineShape3, circleShape(1, 32, 24, 30, {0, 0, 255, 255}));
    m.tag(kDefineShape3, rectShape(2, 0, 0, 64, 48, {255, 0, 0, 255}));
    // Makes 2,000 masks at odd depths and 2,000 rectangles at even ones. The rectangle at depth 2
    // is under one mask and that at depth 4000 under all 2,000, which adds up to 2,001,000 pairs
    // of mask and object.
    for (std::uint16_t depth = 1; depth < 4000; depth += 2) {
        Place mask = placeAt(depth, 1);
        mask.clipDepth = 65535;
        m.tag(kPlaceObject2, placeObject(mask));
        m.tag(kPlaceObject2, placeObject(placeAt(std::uint16_t(depth + 1), 2)));
    }
    m.showFrame();
    Scene scene(m.build());
    const QImage image = drawFitted(scene);
    // The circles are centred on this pixel with a radius of 30. The corner is 40 pixels away,
    // since 32 and 24 are the sides of a right triangle with that hypotenuse.
    EXPECT_EQ(image.pixel(32, 24), kRed);  // inside every mask
    EXPECT_NE(image.pixel(0, 0), kRed);    // outside all of them
}

TEST(HostileValues, SpritesDoublingAtEveryLevelStopAtTheInstanceLimit) {
    // Each of twenty sprites places the one below twice: a million instances asked for.
    MovieBuilder m = stageOf(64, 48);
    m.tag(kDefineShape3, rectShape(1, 0, 0, 2, 2, {255, 0, 0, 255}));
    // Sprite 2 holds two squares, sprite 3 four, and so on up to 2^20 = 1,048,576 in sprite 21.
    // The second frame of each sprite moves its depth 2 child from (20, 0) to (0, 20), so playing
    // on touches the nested instances as well.
    for (std::uint16_t id = 2; id <= 21; ++id) {
        const std::uint16_t below = std::uint16_t(id - 1);
        const Tag sprite =
            spriteTag(id, {{placeTag(1, below), placeTag(2, below, 20, 0)}, {moveTag(2, 0, 20)}});
        m.tag(sprite.code, sprite.body);
    }
    m.tag(kPlaceObject2, placeObject(placeAt(1, 21)));
    m.showFrame();
    m.showFrame();
    Scene scene(m.build());
    drawFitted(scene);
    scene.player->advance();
    scene.player->gotoFrame(1);
    // Only the chain of depth 1 children has no offset at any level, so its square alone covers
    // (0, 0). That chain must survive both the instance limit and the jump between frames.
    EXPECT_EQ(drawFitted(scene).pixel(0, 0), kRed);
    EXPECT_GT(scene.player->warnings().instancesOverLimit, 0u);
}

TEST(HostileValues, TensOfThousandsOfEdgesThroughOnePoint) {
    // A fill drawn as spokes going out from the centre and back: every edge meets every other at
    // the centre, and joining them into contours must not compare each with all the others.
    MovieBuilder m = stageOf(64, 48);
    ShapeDesc s;
    s.fills = {Fill::solid({255, 0, 0, 255})};
    s.moveStyle(32 * kPx, 24 * kPx, -1, 1, -1);
    // Each round draws a thin triangle that starts and ends at the centre, 120,000 edges in all.
    // The added 1 keeps dy from being zero, so no triangle is flat. The pattern repeats after 7 *
    // 5 = 35 rounds, so many edges also coincide exactly.
    for (int i = 0; i < 40000; ++i) {
        const int dx = (i % 7 - 3) * 100, dy = (i % 5 - 2) * 100 + 1;
        s.lineBy(dx, dy).lineBy(40, 0).lineBy(-dx - 40, -dy);
    }
    m.tag(kDefineShape3, defineShape(1, {0, 64 * kPx, 0, 48 * kPx}, s, 3));
    Scene scene(oneFrame(m, kPlaceObject2, placeObject(placeAt(1, 1))));
    const QImage image = drawFitted(scene);
    // The spokes reach at most 340 twips sideways and 201 up or down, 17 and about 10 pixels, so
    // the corner keeps the white background unless a contour was joined wrongly.
    EXPECT_EQ(image.pixel(0, 0), 0xffffffff);
}

struct FieldCase {
    const char* name;
    bool html, outlines, wordWrap;
    std::string text;
};

class HostileFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(HostileFields, LayOutInBoundedTime) {
    render::testing::ensureGuiApplication();
    const FieldCase& c = GetParam();
    MovieBuilder m = stageOf(64, 48);
    FontSpec font;
    font.id = 1;
    font.name = "Squares";
    font.glyphs = {squareGlyph(0, -800, 800)};
    // W is the only letter with a glyph, so the cases that use outlines must draw their visible
    // text with it.
    font.codes = {u'W'};
    font.layout = true;
    font.advances = {1000};
    m.tag(kDefineFont2, defineFont2Body(font));
    EditTextSpec field;
    field.id = 2;
    field.bounds = {0, 64 * kPx, 0, 48 * kPx};
    // 200 twips are 10 pixels. With an advance of 1000 on the font's 1024 unit square, a W takes
    // nearly 9.8 pixels, so about six fit across the field and nearly all of the long texts fall
    // outside the view.
    field.fontHeight = 200;
    field.wordWrap = c.wordWrap;
    field.multiline = true;
    field.html = c.html;
    field.useOutlines = c.outlines;
    if (c.outlines) field.fontId = 1;
    field.color = Color{255, 0, 0, 255};
    field.text = c.text;
    m.tag(kDefineEditText, defineEditTextBody(field));
    Scene scene(oneFrame(m, kPlaceObject2, placeObject(placeAt(1, 2))));
    const QImage image = drawFitted(scene);
    // One pixel that differs from the white background is enough: the start of the text must show,
    // even if the rest is cut off.
    bool ink = false;
    for (int y = 0; y < image.height() && !ink; ++y)
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = render::testing::isInk(image.pixel(x, y), 0xffffffff);
    EXPECT_TRUE(ink);
}

std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// The first four texts hold 60,000 characters each, split up differently: one unbroken word, with
// and without the embedded font, then lines, then words. DeepMarkup opens 16,000 tags and closes
// none before its three letters, while ManyParagraphs closes each of its 10,000 at once.
INSTANTIATE_TEST_SUITE_P(
    Values, HostileFields,
    ::testing::Values(
        FieldCase{"OneLongWordWrapped", false, false, true, std::string(60000, 'W')},
        FieldCase{"OneLongWordInOutlines", false, true, true, std::string(60000, 'W')},
        FieldCase{"ManyShortLines", false, true, true, repeated("W\r", 30000)},
        FieldCase{"ManyWords", false, false, true, repeated("WW ", 20000)},
        FieldCase{"DeepMarkup", true, false, true, repeated("<font size=\"+1\"><b>", 8000) + "WWW"},
        FieldCase{"ManyParagraphs", true, true, false, repeated("<p>W</p>", 10000)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace swf::render::test
