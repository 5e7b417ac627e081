// Text in whole movies: placed, transformed and tinted by the renderer like any character.

#include <gtest/gtest.h>

#include "movie_scene.h"
#include "text_test_support.h"
#include "text_writer.h"

namespace swf::render {
namespace {

using namespace test;

// Glyph 0: a square of 640 units on the baseline; at a height of 640 twips it is 20 pixels.
FontSpec squares() {
    FontSpec f;
    f.id = 1;
    f.name = "Squares";
    f.glyphs = {squareGlyph(0, -640, 640), {}};
    f.codes = {u'A', u' '};
    f.layout = true;
    f.ascent = 640;
    f.descent = 160;
    f.advances = {800, 400};
    return f;
}

MovieBuilder textMovie() {
    MovieBuilder m = stageOf(120, 80);
    m.tag(kDefineFont2, defineFont2Body(squares()));
    TextRecordSpec run;
    run.fontId = 1;
    run.height = 640;
    run.color = Color{0, 0, 0, 255};
    run.x = 0;
    run.y = 400;  // baseline 20 pixels down
    run.glyphs = {{0, 600}, {0, 600}};
    m.tag(kDefineText, defineTextBody(2, {0, 2000, 0, 400}, {}, {run}));
    EditTextSpec field;
    field.id = 3;
    field.bounds = {0, 2000, 0, 1000};
    field.fontId = 1;
    field.fontHeight = 640;
    field.color = Color{0, 0, 255, 255};
    field.useOutlines = true;
    field.border = true;
    field.html = true;
    field.text = "<p align=\"right\">A</p>";
    m.tag(kDefineEditText, defineEditTextBody(field));
    return m;
}

TEST(TextScene, StaticTextFollowsItsPlacementAndColourTransform) {
    MovieBuilder m = textMovie();
    Place p = placeAt(1, 2, 10, 30);
    p.hasColorTransform = true;
    p.colorTransform.hasAdd = true;
    p.colorTransform.add[0] = 255;  // black becomes red
    m.tag(kPlaceObject2, placeObject(p));
    m.showFrame();
    Scene scene(m.build());
    const QImage image = scene.render();
    // Squares of 20 pixels from x = 10 and x = 40, their baseline at 30 + 20 pixels.
    EXPECT_EQ(testing::inkBox(image, qRgb(255, 255, 255)), QRect(QPoint(10, 30), QPoint(59, 49)));
    EXPECT_EQ(image.pixel(10, 30), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(35, 40), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(59, 49), qRgb(255, 0, 0));
    EXPECT_EQ(scene.renderer->warnings().counts().count("static text not drawn"), 0u);

    // Twice the zoom: the same glyphs over twice the pixels.
    const QImage zoomed = scene.render(Renderer::Quality::High, 2.0);
    EXPECT_EQ(testing::inkBox(zoomed, qRgb(255, 255, 255)), QRect(QPoint(20, 60), QPoint(119, 99)));
}

TEST(TextScene, EditTextShowsInItsFrameWhereItIsPlaced) {
    MovieBuilder m = textMovie();
    m.tag(kPlaceObject2, placeObject(placeAt(1, 3, 20, 10)));
    m.showFrame();
    Scene scene(m.build());
    const QImage image = scene.render(Renderer::Quality::Low);
    // A 100 x 50 field at (20, 10): black border, white inside, the square right-aligned: its
    // advance of 500 twips ends at the right inset, 2000 - 40 twips.
    EXPECT_EQ(image.pixel(20, 30), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(119, 30), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(60, 59), qRgb(0, 0, 0));
    const int left = 20 + (2000 - 40 - 500) / kPx;
    EXPECT_EQ(testing::inkBox(image, qRgb(255, 255, 255), QRect(21, 11, 98, 48)),
              QRect(QPoint(left, 12), QPoint(left + 19, 31)));
    EXPECT_EQ(image.pixel(left + 5, 20), qRgb(0, 0, 255));
    EXPECT_EQ(scene.renderer->warnings().counts().count("edit text not drawn"), 0u);
}

TEST(TextScene, TextMasksByItsGlyphs) {
    for (std::uint16_t id : {2, 3}) {
        MovieBuilder m = textMovie();
        m.tag(kDefineShape3, rectShape(9, 0, 0, 120, 80, {255, 0, 0, 255}));
        Place mask = placeAt(1, id, 10, 30);
        mask.clipDepth = 2;
        m.tag(kPlaceObject2, placeObject(mask));
        m.tag(kPlaceObject2, placeObject(placeAt(2, 9)));
        m.showFrame();
        Scene scene(m.build());
        const QImage image = scene.render(Renderer::Quality::Low);
        // Static text: squares at x 10-29 and 40-59; the field's one square ends at its inset.
        const QRect expected = id == 2 ? QRect(QPoint(10, 30), QPoint(59, 49))
                                       : QRect(QPoint(10 + 73, 32), QPoint(10 + 92, 51));
        EXPECT_EQ(testing::inkBox(image, qRgb(255, 255, 255)), expected) << id;
        EXPECT_EQ(image.pixel(expected.topLeft()), qRgb(255, 0, 0)) << id;
        if (id == 2) {
            EXPECT_EQ(image.pixel(35, 40), qRgb(255, 255, 255));  // between the squares
        }
        EXPECT_EQ(scene.renderer->warnings().counts().count("mask drawn as its bounding box"), 0u);
    }
}

}  // namespace
}  // namespace swf::render
