#include <gtest/gtest.h>

#include "swf/format/movie.h"
#include "swf/render/text_static.h"
#include "text_test_support.h"
#include "text_writer.h"

// Static text drawn from movies written with the test writer: glyphs land where the records'
// offsets and advances put them, in their records' colours, under the text matrix.

namespace swf::render {
namespace {

using swf::testing::Bytes;
using swf::testing::FontSpec;
using swf::testing::MovieBuilder;
using swf::testing::squareGlyph;
using swf::testing::TextRecordSpec;
using namespace swf::testing;  // tag codes and tag bodies

constexpr QRgb kWhite = 0xffffffff;

// Glyph 0 is a square of 640 font units on the baseline; glyph 1 is a smaller square. Drawn at
// a height of 640 twips from an EM of 1024 the big square is 400 twips, 20 pixels.
FontSpec squareFontSpec(int version, std::uint16_t id = 1) {
    const int unit = version >= 3 ? 20 : 1;
    FontSpec f;
    f.id = id;
    f.name = "Squares";
    f.glyphs = {squareGlyph(0, -640 * unit, 640 * unit), squareGlyph(0, -320 * unit, 320 * unit)};
    f.codes = {u'A', u'a'};
    return f;
}

// The movie stays in place for the fonts that refer to it.
struct Fixture {
    std::unique_ptr<Movie> movie;
    std::unique_ptr<FontLibrary> fonts;
};

Fixture decode(const Bytes& swf) {
    Fixture f{std::make_unique<Movie>(parseMovie(swf)), nullptr};
    f.fonts = std::make_unique<FontLibrary>(f.movie->dictionary);
    return f;
}

QImage paint(const StaticText& text, QTransform view = QTransform::fromScale(1 / 20.0, 1 / 20.0)) {
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(kWhite);
    QPainter p(&image);
    p.setTransform(view);
    paintStaticText(p, text, PaintContext{});
    return image;
}

TextRecordSpec run(std::uint16_t font, std::uint16_t height, std::int16_t x, std::int16_t y,
                   std::vector<std::pair<std::uint32_t, std::int32_t>> glyphs) {
    TextRecordSpec r;
    r.fontId = font;
    r.height = height;
    r.color = swf::testing::Color{0, 0, 0, 255};
    r.x = x;
    r.y = y;
    r.glyphs = std::move(glyphs);
    return r;
}

TEST(StaticText, GlyphRunsLandAtTheirAdvancesInEveryFontKind) {
    struct Case {
        const char* name;
        std::uint16_t fontTag;
        int fontVersion;
    };
    for (const Case c : {Case{"DefineFont2", kDefineFont2, 2}, Case{"DefineFont3", kDefineFont3, 3},
                         Case{"DefineFont", kDefineFont, 1}}) {
        FontSpec font = squareFontSpec(c.fontVersion);
        MovieBuilder b;
        if (c.fontVersion == 1) {
            b.tag(kDefineFont, defineFontBody(font));
            b.tag(kDefineFontInfo, defineFontInfoBody(font));
        } else {
            b.tag(c.fontTag, defineFont2Body(font));
        }
        // Three squares from (10, 50) pixels, 30 pixels apart.
        b.tag(kDefineText,
              defineTextBody(2, {0, 4000, 0, 2000}, {},
                             {run(1, 640, 200, 1000, {{0, 600}, {0, 600}, {0, 600}})}));
        Fixture f = decode(b.build());
        const auto* text = f.movie->dictionary.get<TextDefinition>(2);
        ASSERT_NE(text, nullptr) << c.name;
        StaticText prepared = prepareStaticText(*text, *f.fonts);
        QImage image = paint(prepared);
        EXPECT_EQ(testing::inkBox(image, kWhite), QRect(QPoint(10, 30), QPoint(89, 49))) << c.name;
        for (int x : {10, 29, 40, 59, 70, 89})
            EXPECT_EQ(image.pixel(x, 40), 0xff000000u) << c.name << x;
        for (int x : {9, 30, 39, 60, 69, 90}) EXPECT_EQ(image.pixel(x, 40), kWhite) << c.name << x;
    }
}

TEST(StaticText, RecordsCarryFontColourAndPenOnward) {
    MovieBuilder b;
    b.tag(kDefineFont2, defineFont2Body(squareFontSpec(2)));
    TextRecordSpec first = run(1, 640, 200, 1000, {{0, 600}});
    first.color = swf::testing::Color{255, 0, 0, 255};
    TextRecordSpec second;  // no offsets: the pen goes on from the first record
    second.color = swf::testing::Color{0, 0, 255, 128};
    second.glyphs = {{1, 600}};
    b.tag(kDefineText2, defineTextBody(2, {0, 4000, 0, 2000}, {}, {first, second}, 2));
    Fixture f = decode(b.build());
    StaticText prepared = prepareStaticText(*f.movie->dictionary.get<TextDefinition>(2), *f.fonts);
    QImage image = paint(prepared);
    EXPECT_EQ(image.pixel(20, 40), 0xffff0000u);
    // Half-transparent blue over white; the small square covers 10 pixels from x = 40.
    QColor blended = QColor::fromRgba(image.pixel(45, 45));
    EXPECT_NEAR(blended.red(), 127, 2);
    EXPECT_NEAR(blended.green(), 127, 2);
    EXPECT_EQ(blended.blue(), 255);
    EXPECT_EQ(testing::inkBox(image, kWhite, QRect(30, 0, 100, 100)),
              QRect(QPoint(40, 40), QPoint(49, 49)));
}

TEST(StaticText, TheTextMatrixMovesAndScalesGlyphs) {
    MovieBuilder b;
    b.tag(kDefineFont2, defineFont2Body(squareFontSpec(2)));
    swf::testing::Matrix m;
    m.scaleX = 2;
    m.scaleY = 2;
    m.translateX = 400;
    b.tag(kDefineText, defineTextBody(2, {0, 4000, 0, 2000}, m, {run(1, 640, 0, 500, {{0, 0}})}));
    Fixture f = decode(b.build());
    QImage image = paint(prepareStaticText(*f.movie->dictionary.get<TextDefinition>(2), *f.fonts));
    // The 20-pixel square doubles and starts at 400 twips = 20 pixels; its baseline is at 50.
    EXPECT_EQ(testing::inkBox(image, kWhite), QRect(QPoint(20, 10), QPoint(59, 49)));
}

TEST(StaticText, MissingFontsAndBadGlyphIndicesDrawNothing) {
    MovieBuilder b;
    b.tag(kDefineFont2, defineFont2Body(squareFontSpec(2)));
    b.tag(kDefineText, defineTextBody(2, {0, 4000, 0, 2000}, {},
                                      {run(9, 640, 0, 1000, {{0, 600}}),
                                       run(1, 640, 0, 1000, {{7, 600}, {300, 600}})}));
    Fixture f = decode(b.build());
    StaticText prepared = prepareStaticText(*f.movie->dictionary.get<TextDefinition>(2), *f.fonts);
    EXPECT_EQ(prepared.missingFonts, 1);
    EXPECT_TRUE(prepared.pieces.empty());
    EXPECT_TRUE(testing::inkBox(paint(prepared), kWhite).isEmpty());
}

TEST(StaticText, GlyphOutlinesAreBuiltOncePerFont) {
    MovieBuilder b;
    b.tag(kDefineFont2, defineFont2Body(squareFontSpec(2)));
    b.tag(kDefineText,
          defineTextBody(2, {0, 4000, 0, 2000}, {}, {run(1, 640, 0, 1000, {{0, 600}})}));
    Fixture f = decode(b.build());
    const auto* def = f.movie->dictionary.get<TextDefinition>(2);
    StaticText a = prepareStaticText(*def, *f.fonts);
    StaticText c = prepareStaticText(*def, *f.fonts);
    ASSERT_EQ(a.pieces.size(), 1u);
    ASSERT_EQ(c.pieces.size(), 1u);
    EXPECT_EQ(a.pieces[0].font, c.pieces[0].font);
    EXPECT_EQ(&a.pieces[0].font->outline(0), &c.pieces[0].font->outline(0));
}

}  // namespace
}  // namespace swf::render
