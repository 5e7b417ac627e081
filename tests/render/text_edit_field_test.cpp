/*
 * Writes small movies in memory, parses them and draws their edit text field onto a grey image.
 * The fixture's render() covers the whole path: tag bytes, parsed dictionary, font library,
 * prepared display and painted pixels. With the square font, glyph edges fall on whole pixels and
 * ink boxes can be compared exactly, while device-font tests allow a few pixels. The last test
 * skips the field writer and fills definitions directly with extreme values, looking only at the
 * line limit and at survival.
 */
#include <gtest/gtest.h>

#include <random>

#include "swf/format/movie.h"
#include "swf/render/edit_text_field.h"
#include "text_test_support.h"
#include "text_writer.h"

// Edit text fields decoded from movies written with the test writer and drawn as they first
// show: embedded-font fields to the pixel, device-font fields by where their ink lands.

namespace swf::render {
namespace {

using swf::testing::Bytes;
using swf::testing::Color;
using swf::testing::EditTextSpec;
using swf::testing::FontSpec;
using swf::testing::MovieBuilder;
using swf::testing::squareGlyph;
using testing::inkBox;

constexpr QRgb kPaper = 0xff808080;

// 'A' an 800-unit square advancing 1000, ' ' advancing 400, '*' a 200-unit square advancing 300;
// at a field font height of 1024 twips one font unit is one twip.
FontSpec squareFont() {
    FontSpec f;
    f.id = 1;
    f.name = "Squares";
    // Glyphs, codes and advances match by position, so all three lists must keep the same order.
    // Negative y lies above the baseline: 'A' spans -800 to 0.
    f.glyphs = {squareGlyph(0, -800, 800), {}, squareGlyph(0, -200, 200)};
    f.codes = {u'A', u' ', u'*'};
    f.layout = true;
    // An ascent equal to the square's height puts the top of an 'A' exactly at the top of its
    // line.
    f.ascent = 800;
    f.descent = 200;
    f.advances = {1000, 400, 300};
    return f;
}

// A font that only names a system font: no glyphs.
FontSpec deviceFontSpec(const char* name) {
    FontSpec f;
    f.id = 1;
    f.name = name;
    return f;
}

class EditTextFieldTest : public ::testing::Test {
  protected:
    void SetUp() override { testing::ensureGuiApplication(); }

    // A null font writes no font tag. The field is taken by value because its id is replaced here.
    QImage render(const FontSpec* font, EditTextSpec field, PaintContext context = {}) {
        MovieBuilder b;
        if (font) b.tag(swf::testing::kDefineFont2, swf::testing::defineFont2Body(*font));
        // Fonts and fields share one dictionary, so the field's id must differ from the font's id
        // of 1.
        field.id = 2;
        b.tag(swf::testing::kDefineEditText, swf::testing::defineEditTextBody(field));
        // The fixture holds the movie, so the dictionary reference and the definition pointer
        // below stay valid while the field is drawn.
        movie_ = parseMovie(b.build());
        const Dictionary& d = movie_.dictionary;
        FontLibrary fonts(d);
        const auto* def = d.get<EditTextDefinition>(2);
        // ASSERT cannot be used in a function that returns a value. A missing definition is
        // recorded here and the blank image is returned before the pointer is used.
        EXPECT_NE(def, nullptr);
        QImage image(220, 120, QImage::Format_ARGB32_Premultiplied);
        image.fill(kPaper);
        if (!def) return image;
        EditTextDisplay display = prepareEditText(*def, fonts);
        QPainter p(&image);
        p.scale(1 / 20.0, 1 / 20.0);
        paintEditTextDisplay(p, display, context);
        return image;
    }

    static EditTextSpec field(const char* text) {
        EditTextSpec f;
        // The order is left, right, top, bottom: 200 x 100 pixels, which leaves 20 pixels of paper
        // to the right and below.
        f.bounds = {0, 4000, 0, 2000};
        f.fontId = 1;
        f.fontHeight = 1024;
        f.color = Color{0, 0, 0, 255};
        f.text = text;
        return f;
    }

    Movie movie_;
};

TEST_F(EditTextFieldTest, EmbeddedFontFieldsPlaceGlyphsByAdvance) {
    FontSpec font = squareFont();
    struct Case {
        std::uint8_t align;
        bool html;
        const char* text;
        QRect ink;
    };
    // For "AA" on the left, the squares cover 40 to 840 and 1040 to 1840 twips, so ink runs from
    // pixel 2 to 91. Aligned right, the line starts at 3960 - 2000 = 1960, pixel 98. A centred "A"
    // starts at (4000 - 1000) / 2 = 1500, pixel 75.
    const Case cases[] = {
        {0, false, "AA", QRect(QPoint(2, 2), QPoint(91, 41))},
        // Right: the line of 2000 twips ends at the right inset, 3960.
        {1, false, "AA", QRect(QPoint(98, 2), QPoint(187, 41))},
        // Centre: the advance of 1000 twips, not the ink, is centred between the insets.
        {2, false, "A", QRect(QPoint(75, 2), QPoint(114, 41))},
        {0, true, "<p align=\"center\">A</p>", QRect(QPoint(75, 2), QPoint(114, 41))},
        // Second line: ascent + descent = 1000 twips down.
        {0, true, "A<br>A", QRect(QPoint(2, 2), QPoint(41, 91))},
    };
    for (const auto& c : cases) {
        EditTextSpec f = field(c.text);
        f.useOutlines = true;
        f.multiline = true;
        f.html = c.html;
        // Alignment, margins, indent and leading are stored in the tag only when its layout flag
        // is set.
        f.layout = true;
        f.align = c.align;
        EXPECT_EQ(inkBox(render(&font, f), kPaper), c.ink) << c.text << " align " << int(c.align);
    }
}

TEST_F(EditTextFieldTest, MarginsIndentAndLeadingFromTheField) {
    FontSpec font = squareFont();
    // "A A" needs 2400 twips, but the field leaves 1400 - 80 - 100 = 1220, and 1120 on the
    // indented line, so it breaks at the space.
    EditTextSpec f = field("A A");
    f.useOutlines = true;
    f.multiline = true;
    f.wordWrap = true;
    f.bounds = {0, 1400, 0, 4000};  // one square per line
    f.layout = true;
    f.leftMargin = 100;
    f.indent = 100;
    f.leading = 200;
    QImage image = render(&font, f);
    // First line from 40 + 100 + 100 twips = 12 px; the second without indent at 7 px, 1200
    // twips (60 px) lower.
    EXPECT_EQ(inkBox(image, kPaper, QRect(0, 0, 220, 50)), QRect(QPoint(12, 2), QPoint(51, 41)));
    EXPECT_EQ(inkBox(image, kPaper, QRect(0, 50, 220, 70)), QRect(QPoint(7, 62), QPoint(46, 101)));
}

TEST_F(EditTextFieldTest, PasswordFieldsShowStars) {
    FontSpec font = squareFont();
    EditTextSpec f = field("AA");
    f.useOutlines = true;
    f.password = true;
    QImage image = render(&font, f);
    // Two 10-pixel stars 15 pixels apart on the first line's baseline (42 px).
    EXPECT_EQ(inkBox(image, kPaper), QRect(QPoint(2, 32), QPoint(26, 41)));
    // The stars cover columns 2 to 11 and 17 to 26. Column 14 is in the gap, but an 'A' would have
    // covered it, so paper here shows that the letters were not drawn.
    EXPECT_EQ(image.pixel(14, 36), kPaper);
}

TEST_F(EditTextFieldTest, DeviceFontFieldsWithBorderAndColour) {
    FontSpec font = deviceFontSpec("_sans");
    EditTextSpec f = field("Hello");
    f.fontHeight = 400;
    f.border = true;
    f.color = Color{255, 0, 0, 255};
    QImage image = render(&font, f);
    EXPECT_EQ(image.pixel(0, 50), 0xff000000u);    // border
    EXPECT_EQ(image.pixel(199, 50), 0xff000000u);  // border
    // The border flag is the only frame setting this field makes, and a white background comes
    // with it.
    EXPECT_EQ(image.pixel(150, 80), 0xffffffffu);  // background
    EXPECT_EQ(image.pixel(210, 50), kPaper);       // outside
    // The search starts one pixel inside the field to leave out the border, and takes white as
    // paper because the background is filled.
    QRect ink = inkBox(image, 0xffffffff, QRect(1, 1, 198, 98));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(ink.left(), 6);
    bool red = false;
    for (int x = ink.left(); x <= ink.right() && !red; ++x)
        for (int y = ink.top(); y <= ink.bottom() && !red; ++y)
            red = image.pixel(x, y) == 0xffff0000u;
    EXPECT_TRUE(red);
}

TEST_F(EditTextFieldTest, HtmlDeviceFieldsAndFieldsWithoutAFont) {
    FontSpec font = deviceFontSpec("Arial");
    // The markup overrides the field's own black colour and its height of 1024 twips.
    EditTextSpec f = field("<p align=\"right\"><font color=\"#0000ff\" size=\"20\">Hi</font></p>");
    f.html = true;
    f.multiline = true;
    QImage image = render(&font, f);
    QRect ink = inkBox(image, kPaper);
    ASSERT_FALSE(ink.isEmpty());
    // The right inset is at 3960 / 20 = 198. The lower limit leaves room for the bearing of the
    // last glyph.
    EXPECT_GE(ink.right(), 190);
    EXPECT_LE(ink.right(), 198);
    EXPECT_LT(ink.height(), 22);  // 20-pixel text, not the field's 51-pixel size
    // The paper's own blue is 128, so the strict comparison fails on bare paper.
    EXPECT_EQ(QColor(image.pixel(ink.center())).blue() > 128, true);

    EditTextSpec plain = field("Hi");
    // With neither a font id nor a font tag, the field still has to draw its text.
    plain.fontId.reset();
    EXPECT_FALSE(inkBox(render(nullptr, plain), kPaper).isEmpty());
}

TEST_F(EditTextFieldTest, ColourTransformsTintTextAndFrame) {
    FontSpec font = squareFont();
    EditTextSpec f = field("A");
    f.useOutlines = true;
    f.border = true;
    PaintContext context;
    context.colorTransform.multiply = {0, 1, 1, 1};  // no red
    QImage image = render(&font, f, context);
    EXPECT_EQ(image.pixel(20, 20), 0xff000000u);   // black stays black
    EXPECT_EQ(image.pixel(150, 80), 0xff00ffffu);  // white background loses its red
}

TEST_F(EditTextFieldTest, ExtremeFieldsNeverFault) {
    MovieBuilder b;
    FontSpec font = squareFont();
    b.tag(swf::testing::kDefineFont2, swf::testing::defineFont2Body(font));
    Movie movie = parseMovie(b.build());
    FontLibrary fonts(movie.dictionary);
    // A fixed seed makes each run build the same 200 fields.
    std::mt19937 random(7);
    auto pick = [&](std::initializer_list<int> values) {
        return *(values.begin() + random() % values.size());
    };
    for (int i = 0; i < 200; ++i) {
        EditTextDefinition f;
        // Braces evaluate their elements left to right, so the draws come in a fixed order. Some
        // picks put the right edge left of the left one, or the bottom above the top.
        f.bounds = {pick({0, -100000, 5000, 100000}), pick({0, 4000, -4000, 200000}),
                    pick({0, -50000, 3000}), pick({0, 2000, -2000, 300000})};
        // Only font 1 is in the dictionary, so fields that pick 2 refer to a font that is not
        // there.
        f.fontId = pick({1, 2});
        f.fontHeight = static_cast<std::uint16_t>(pick({0, 1, 240, 65535}));
        f.useOutlines = random() % 2;
        f.wordWrap = random() % 2;
        f.multiline = random() % 2;
        f.password = random() % 5 == 0;
        f.autoSize = random() % 4 == 0;
        f.html = random() % 2;
        f.border = random() % 2;
        f.hasLayout = true;
        f.align = static_cast<swf::TextAlign>(random() % 4);
        f.leftMargin = static_cast<std::uint16_t>(pick({0, 40, 65535}));
        f.rightMargin = static_cast<std::uint16_t>(pick({0, 40, 65535}));
        f.indent = static_cast<std::uint16_t>(pick({0, 65535}));
        f.leading = static_cast<std::int16_t>(pick({0, -32768, 32767}));
        f.initialText = testing::markupSoup(static_cast<unsigned>(i), 60).toStdString();
        EditTextDisplay display = prepareEditText(f, fonts);
        // The limit must hold for growing fields too, where the height does not cut the text off.
        EXPECT_LE(display.layout.lines.size(), kMaxFieldLines);
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(kPaper);
        QPainter p(&image);
        p.scale(1 / 20.0, 1 / 20.0);
        paintEditTextDisplay(p, display, {});
    }
}

}  // namespace
}  // namespace swf::render
