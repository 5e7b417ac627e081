#include <gtest/gtest.h>

#include "swf/format/movie.h"
#include "swf/player/display_list.h"
#include "swf/render/text_drawing.h"
#include "text_test_support.h"
#include "text_writer.h"

// The renderer's text door on a whole decoded movie: static and edit text draw from the movie's
// fonts, and what cannot be drawn is reported.

namespace swf::render {
namespace {

using swf::testing::Color;
using swf::testing::MovieBuilder;
using swf::testing::squareGlyph;
using swf::testing::TextRecordSpec;
using testing::inkBox;

constexpr QRgb kWhite = 0xffffffff;

swf::testing::FontSpec font(std::uint16_t id, bool outlines) {
    swf::testing::FontSpec f;
    f.id = id;
    f.name = outlines ? "Squares" : "_sans";
    f.glyphs = {outlines ? squareGlyph(0, -800, 800) : swf::testing::GlyphOutline{}, {}};
    f.codes = {u'H', u'i'};
    f.layout = true;
    f.ascent = 800;
    f.descent = 200;
    f.advances = {1000, 1000};
    return f;
}

TextRecordSpec record(std::uint16_t fontId, std::vector<std::pair<std::uint32_t, std::int32_t>> g) {
    TextRecordSpec r;
    r.fontId = fontId;
    r.height = 1024;
    r.color = Color{0, 0, 0, 255};
    r.x = 0;
    r.y = 1000;
    r.glyphs = std::move(g);
    return r;
}

class TextDrawingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::ensureGuiApplication();
        MovieBuilder b;
        b.tag(swf::testing::kDefineFont2, swf::testing::defineFont2Body(font(1, true)));
        b.tag(swf::testing::kDefineFont2, swf::testing::defineFont2Body(font(2, false)));
        const swf::testing::Rect box{0, 4000, 0, 2000};
        b.tag(swf::testing::kDefineText,
              swf::testing::defineTextBody(10, box, {}, {record(1, {{0, 1000}, {0, 1000}})}));
        b.tag(swf::testing::kDefineText,
              swf::testing::defineTextBody(11, box, {}, {record(2, {{0, 600}, {1, 600}})}));
        b.tag(swf::testing::kDefineText,
              swf::testing::defineTextBody(12, box, {}, {record(7, {{0, 600}})}));
        swf::testing::EditTextSpec field;
        field.id = 20;
        field.bounds = box;
        field.fontId = 1;
        field.fontHeight = 1024;
        field.useOutlines = true;
        field.text = "HH";
        b.tag(swf::testing::kDefineEditText, swf::testing::defineEditTextBody(field));
        field.id = 21;
        field.fontId = 9;  // no such font
        b.tag(swf::testing::kDefineEditText, swf::testing::defineEditTextBody(field));
        movie_ = parseMovie(b.build());
        drawing_ = std::make_unique<TextDrawing>(movie_);
    }

    // Draws one character into a fresh image; returns what the door answered.
    bool draw(std::uint16_t id, QImage& image) {
        image = QImage(200, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(kWhite);
        QPainter p(&image);
        p.scale(1 / 20.0, 1 / 20.0);
        if (auto* text = movie_.dictionary.get<TextDefinition>(id))
            return drawing_->drawStaticText(p, *text, PaintContext{});
        auto* field = movie_.dictionary.get<EditTextDefinition>(id);
        EXPECT_NE(field, nullptr);
        return field && drawing_->drawEditText(p, *field, DisplayObject{}, PaintContext{});
    }

    Movie movie_;
    std::unique_ptr<TextDrawing> drawing_;
};

TEST_F(TextDrawingTest, DrawsStaticAndEditTextFromTheMoviesFonts) {
    QImage image;
    EXPECT_TRUE(draw(10, image));
    EXPECT_EQ(inkBox(image, kWhite), QRect(QPoint(0, 10), QPoint(89, 49)));
    EXPECT_TRUE(draw(10, image));  // drawn again from what the first call prepared
    EXPECT_EQ(inkBox(image, kWhite), QRect(QPoint(0, 10), QPoint(89, 49)));
    EXPECT_TRUE(draw(20, image));
    EXPECT_EQ(inkBox(image, kWhite), QRect(QPoint(2, 2), QPoint(91, 41)));
}

TEST_F(TextDrawingTest, FontsWithoutOutlinesDrawTheirCharactersInSystemFonts) {
    QImage image;
    EXPECT_TRUE(draw(11, image));
    QRect ink = inkBox(image, kWhite);
    ASSERT_FALSE(ink.isEmpty());
    // "Hi" from the pen at 0 with its baseline at 50 pixels, the 'i' 30 pixels on.
    EXPECT_LE(ink.left(), 6);
    EXPECT_LE(ink.bottom(), 50);
    EXPECT_GE(ink.right(), 30);
    EXPECT_LT(ink.right(), 45);
}

TEST_F(TextDrawingTest, ReportsTextWhoseFontIsMissing) {
    QImage image;
    EXPECT_FALSE(draw(12, image));
    EXPECT_TRUE(inkBox(image, kWhite).isEmpty());
    EXPECT_FALSE(draw(21, image));
}

}  // namespace
}  // namespace swf::render
