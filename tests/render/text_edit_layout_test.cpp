/*
 * Lays out text in an embedded font of square glyphs and checks the resulting lines and pieces in
 * twips, mostly without drawing. The fixture's options() supplies the bounds and a font lookup
 * that knows one face, and layout() turns plain text into paragraphs and runs the layout on them.
 * Tests adjust the options or the paragraph format between those two calls, then read line
 * positions, widths and glyph offsets. One test also paints, to tie the numbers to pixels, and the
 * last two push random markup and huge line counts at the limits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "swf/render/edit_text_layout.h"
#include "swf/render/html_text_parser.h"
#include "swf/render/text_painter.h"
#include "text_test_support.h"

namespace swf::render {
namespace {

using testing::squareFont;

class EmbeddedFieldLayout : public ::testing::Test {
  protected:
    EditTextLayoutOptions options(double width, double height = 8000) {
        EditTextLayoutOptions o;
        o.bounds = QRectF(0, 0, width, height);
        o.multiline = true;
        o.embeddedFonts = true;
        // The lookup captures the fixture and lends out its font, so the options must not outlive
        // the test. Other faces give null, which the missing-font check relies on.
        o.findFont = [this](const TextStyle& s) {
            return s.face == font_->name() ? font_.get() : nullptr;
        };
        o.baseStyle = style_;
        return o;
    }
    EditTextLayout layout(const QString& text, const EditTextLayoutOptions& o,
                          ParagraphFormat format = {}) {
        return layoutEditText(plainStyledText(text, style_, format), o);
    }

    std::unique_ptr<EmbeddedFont> font_ = squareFont();
    // At a size of 1024 one font unit is one twip, so an 'A' advances 1000 and a space 400.
    TextStyle style_ = testing::textStyle(QStringLiteral("Squares"), 1024);
};

TEST_F(EmbeddedFieldLayout, PlacesGlyphsByTheAdvanceTable) {
    EditTextLayout l = layout(QStringLiteral("AA A"), options(8000));
    ASSERT_EQ(l.lines.size(), 1u);
    const TextLine& line = l.lines[0];
    EXPECT_DOUBLE_EQ(line.top, kFieldGutter);
    EXPECT_DOUBLE_EQ(line.baseline, kFieldGutter + 800);
    // Three letters and a space: 3 * 1000 + 400.
    EXPECT_DOUBLE_EQ(line.width, 3400);
    std::vector<double> xs;
    for (const auto& p : line.pieces)
        for (std::size_t i = 0; i < p.glyphs.size(); ++i)
            if (p.glyphs[i] == 0) xs.push_back(p.origin.x() + p.glyphX[i]);
    EXPECT_EQ(xs, (std::vector<double>{40, 1040, 2440}));
}

TEST_F(EmbeddedFieldLayout, AlignsBetweenInsetAndMargins) {
    struct Case {
        TextAlign align;
        double leftMargin, rightMargin;
        double expectedLeft;
    };
    // Field 8000 wide: text runs from 40 to 7960; "AA" is 2000 wide.
    const Case cases[] = {
        {TextAlign::Left, 0, 0, 40},      {TextAlign::Right, 0, 0, 5960},
        {TextAlign::Center, 0, 0, 3000},  {TextAlign::Left, 500, 0, 540},
        {TextAlign::Right, 0, 500, 5460}, {TextAlign::Center, 1000, 500, 3250},
        {TextAlign::Justify, 0, 0, 40},  // a last line is not stretched
    };
    for (const auto& c : cases) {
        ParagraphFormat f;
        f.align = c.align;
        f.leftMargin = c.leftMargin;
        f.rightMargin = c.rightMargin;
        EditTextLayout l = layout(QStringLiteral("AA"), options(8000), f);
        ASSERT_EQ(l.lines.size(), 1u);
        EXPECT_DOUBLE_EQ(l.lines[0].left, c.expectedLeft)
            << int(c.align) << " " << c.leftMargin << " " << c.rightMargin;
    }
}

TEST_F(EmbeddedFieldLayout, WrapsWordsIndentsAndStacksLinesWithLeading) {
    ParagraphFormat f;
    f.indent = 300;
    f.leading = 100;
    // Room for "AA" on the indented first line and "AA A" on the next.
    EditTextLayoutOptions o = options(3500);
    o.wordWrap = true;
    EditTextLayout l = layout(QStringLiteral("AA AA A AA"), o, f);
    ASSERT_EQ(l.lines.size(), 3u);
    EXPECT_DOUBLE_EQ(l.lines[0].left, 340);
    EXPECT_DOUBLE_EQ(l.lines[1].left, 40);
    // The space at which the line broke does not count towards its width.
    EXPECT_DOUBLE_EQ(l.lines[0].width, 2000);
    EXPECT_DOUBLE_EQ(l.lines[1].width, 3400);
    EXPECT_DOUBLE_EQ(l.lines[1].top, 40 + 1000 + 100);
    EXPECT_DOUBLE_EQ(l.lines[2].top, 40 + 2 * 1100);
    // Leading goes between lines only: two gaps for three lines, none after the last.
    EXPECT_DOUBLE_EQ(l.textHeight, 3 * 1000 + 2 * 100);

    o.wordWrap = false;
    // Unwrapped, the text is 8200 wide and still makes one line that runs past the field.
    EXPECT_EQ(layout(QStringLiteral("AA AA A AA"), o, f).lines.size(), 1u);
}

TEST_F(EmbeddedFieldLayout, SplitsAWordWiderThanTheField) {
    // The 80 covers both insets and leaves 2500, room for two glyphs of 1000 but not three. Five
    // letters split into 2, 2 and 1.
    EditTextLayoutOptions o = options(2500 + 80);
    o.wordWrap = true;
    EditTextLayout l = layout(QStringLiteral("AAAAA"), o);
    ASSERT_EQ(l.lines.size(), 3u);
    EXPECT_DOUBLE_EQ(l.lines[0].width, 2000);
    EXPECT_DOUBLE_EQ(l.lines[2].width, 1000);
}

TEST_F(EmbeddedFieldLayout, JustifiesAllButTheLastLine) {
    ParagraphFormat f;
    f.align = TextAlign::Justify;
    EditTextLayoutOptions o = options(3500 + 80);
    o.wordWrap = true;
    EditTextLayout l = layout(QStringLiteral("A A A A"), o, f);
    ASSERT_EQ(l.lines.size(), 2u);
    // Each line holds "A A" (a third glyph would need 3800); the first one's gap widens so that
    // its last glyph ends at the right inset.
    const TextLine& first = l.lines[0];
    double lastRight = 0;
    for (const auto& p : first.pieces)
        for (std::size_t i = 0; i < p.glyphs.size(); ++i)
            if (p.glyphs[i] == 0) lastRight = p.origin.x() + p.glyphX[i] + 1000;
    // The natural width is 2400, so the gap grows by 1100 to 1500 and the last square spans 2540
    // to 3540.
    EXPECT_NEAR(lastRight, 40 + 3500, 1e-6);
    EXPECT_DOUBLE_EQ(l.lines[1].left, 40);
    EXPECT_DOUBLE_EQ(l.lines[1].width, 2400);
}

TEST_F(EmbeddedFieldLayout, SingleLineFieldsRunParagraphsTogether) {
    EditTextLayoutOptions o = options(8000);
    o.multiline = false;
    EditTextLayout l = layout(QStringLiteral("A\rA"), o);
    ASSERT_EQ(l.lines.size(), 1u);
    // The break leaves no space behind: the two letters touch, for a width of 2 * 1000.
    EXPECT_DOUBLE_EQ(l.lines[0].width, 2000);
    o.multiline = true;
    EXPECT_EQ(layout(QStringLiteral("A\rA"), o).lines.size(), 2u);
}

TEST_F(EmbeddedFieldLayout, PasswordsShowStarsAndMissingFontsShowNothing) {
    EditTextLayoutOptions o = options(8000);
    o.password = true;
    EditTextLayout l = layout(QStringLiteral("secret"), o);
    ASSERT_EQ(l.lines.size(), 1u);
    ASSERT_EQ(l.lines[0].pieces.size(), 1u);
    // One star, glyph 2, stands for each of the six characters.
    EXPECT_EQ(l.lines[0].pieces[0].glyphs, std::vector<int>(6, 2));
    // The middle character takes two UTF-16 units, so the string is four units long but must show
    // three stars.
    l = layout(QString::fromUcs4(U"a\U0001F600b"), o);
    EXPECT_EQ(l.lines[0].pieces[0].glyphs, std::vector<int>(3, 2));

    o.password = false;
    StyledText other = plainStyledText(QStringLiteral("AA"),
                                       testing::textStyle(QStringLiteral("Missing"), 1024), {});
    l = layoutEditText(other, o);
    // A line is still made for text whose font is not found, but it holds no pieces.
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_TRUE(l.lines[0].pieces.empty());
}

TEST_F(EmbeddedFieldLayout, StopsBelowTheFieldUnlessItGrows) {
    QString many;
    for (int i = 0; i < 1000; ++i) many += QStringLiteral("A\r");
    EditTextLayoutOptions o = options(8000, 3000);
    // The fourth line would start at 3040, below the field's bottom at 3000, so layout stops
    // before it.
    EXPECT_EQ(layout(many, o).lines.size(), 3u);  // tops at 40, 1040, 2040
    o.autoSize = true;
    EditTextLayout grown = layout(many, o);
    // A thousand breaks make 1001 paragraphs. The last is empty but still takes a full line of
    // 1000.
    EXPECT_EQ(grown.lines.size(), 1001u);
    EXPECT_DOUBLE_EQ(grown.bounds.height(), 1001 * 1000 + 80);
}

TEST_F(EmbeddedFieldLayout, GrowingFieldsFitTheirTextWhereAlignmentPutsIt) {
    struct Case {
        TextAlign align;
        double left, right;
    };
    // "AA" is 2000 wide; the field is 8000 wide from 1000.
    const Case cases[] = {
        {TextAlign::Left, 1000, 1000 + 40 + 2000 + 40},
        {TextAlign::Center, 3960, 6040},
        {TextAlign::Right, 1000 + 5920, 9000},
    };
    for (const auto& c : cases) {
        EditTextLayoutOptions o = options(8000);
        o.bounds.moveLeft(1000);
        o.autoSize = true;
        ParagraphFormat f;
        f.align = c.align;
        EditTextLayout l = layout(QStringLiteral("AA"), o, f);
        EXPECT_DOUBLE_EQ(l.bounds.left(), c.left) << int(c.align);
        EXPECT_DOUBLE_EQ(l.bounds.right(), c.right) << int(c.align);
        EXPECT_DOUBLE_EQ(l.bounds.height(), 1000 + 80);
    }
}

TEST_F(EmbeddedFieldLayout, MixedSizesShareABaseline) {
    StyledText t = parseHtmlText(QStringLiteral("A<font size=\"102.4\">A</font>"), style_, {});
    EditTextLayout l = layoutEditText(t, options(8000));
    ASSERT_EQ(l.lines.size(), 1u);
    const TextLine& line = l.lines[0];
    // 102.4 pixels are 2048 twips, twice the base size, so the taller letter's ascent of 2 * 800
    // sets the baseline for the whole line.
    EXPECT_DOUBLE_EQ(line.ascent, 1600);
    ASSERT_EQ(line.pieces.size(), 2u);
    EXPECT_DOUBLE_EQ(line.pieces[0].origin.y(), line.pieces[1].origin.y());
    EXPECT_DOUBLE_EQ(line.pieces[1].origin.x(), 1040);
    EXPECT_DOUBLE_EQ(line.pieces[1].scale, 2);
}

TEST_F(EmbeddedFieldLayout, KerningOnlyWhenAskedAndLetterSpacing) {
    // The pair is in the font for all the cases, so the plain one shows that it is ignored until
    // the markup asks for kerning.
    font_->addKerning(u'A', u'A', -100);
    struct Case {
        const char* html;
        double width;
    };
    // Kerning applies once, between the letters, but spacing follows both of them. The last case
    // gives 2000 - 100 - 2 * 20 = 1860. Attribute names match in either letter case.
    const Case cases[] = {
        {"AA", 2000},
        {"<font kerning=\"1\">AA</font>", 1900},
        {"<font letterSpacing=\"5\">AA</font>", 2200},  // 100 twips after each character
        {"<font kerning=\"1\" letterspacing=\"-1\">AA</font>", 1860},
    };
    for (const auto& c : cases) {
        EditTextLayout l =
            layoutEditText(parseHtmlText(QString::fromUtf8(c.html), style_, {}), options(8000));
        ASSERT_EQ(l.lines.size(), 1u);
        EXPECT_DOUBLE_EQ(l.lines[0].width, c.width) << c.html;
    }
}

TEST_F(EmbeddedFieldLayout, PaintsGlyphOutlinesOnTheirPixels) {
    EditTextLayoutOptions o = options(4000, 2000);
    // The colour has to be set before layout() runs, since that call styles the text with style_.
    style_.color = 0xff0000ff;
    EditTextLayout l = layout(QStringLiteral("AA"), o);
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(1 / 20.0, 1 / 20.0);
    paintEditText(p, l, {});
    p.end();
    // Squares of 800 twips from x = 40 and x = 1040 twips, their tops at the field's inset.
    EXPECT_EQ(testing::inkBox(image, 0xffffffff), QRect(QPoint(2, 2), QPoint(91, 41)));
    EXPECT_EQ(image.pixel(2, 2), 0xff0000ffu);
    // The first square ends at 840 twips, pixel 42, and the second starts at 1040, pixel 52. Full
    // colour up to both edges, with antialiasing on, shows that they fall on pixel boundaries.
    EXPECT_EQ(image.pixel(41, 41), 0xff0000ffu);
    EXPECT_EQ(image.pixel(42, 20), 0xffffffffu);
    EXPECT_EQ(image.pixel(51, 20), 0xffffffffu);
    EXPECT_EQ(image.pixel(52, 20), 0xff0000ffu);
}

}  // namespace
}  // namespace swf::render

namespace swf::render {
namespace {

TEST_F(EmbeddedFieldLayout, MarkupSoupLaysOutWithinBounds) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        QString html = testing::markupSoup(seed, 400);
        // Every third seed gets a field of zero width, narrower than its own insets. The differing
        // divisors below mix wrapping, growing and single-line fields.
        EditTextLayoutOptions o = options(seed % 3 ? 3000 : 0, 4000);
        o.wordWrap = seed % 2;
        o.autoSize = seed % 5 == 0;
        o.multiline = seed % 7 != 0;
        StyledText text = parseHtmlText(html, style_, {});
        EditTextLayout l = layoutEditText(text, o);
        EXPECT_LE(l.lines.size(), kMaxFieldLines);
        for (const auto& line : l.lines)
            for (const auto& piece : line.pieces) {
                // Glyphs and offsets are read by the same index, so the lists must have equal
                // lengths.
                ASSERT_EQ(piece.glyphs.size(), piece.glyphX.size());
                EXPECT_TRUE(std::isfinite(piece.origin.x()) && std::isfinite(piece.origin.y()));
            }
    }
}

TEST_F(EmbeddedFieldLayout, GrowingFieldsStopAtTheLineLimit) {
    // Growing turns off the cut at the field's bottom, so for these 30001 empty paragraphs only
    // the line limit ends the layout.
    QString many(30000, u'\r');
    EditTextLayoutOptions o = options(8000);
    o.autoSize = true;
    EXPECT_EQ(layout(many, o).lines.size(), kMaxFieldLines);
}

}  // namespace
}  // namespace swf::render
