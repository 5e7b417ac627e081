/*
 * Renders device-font text onto a grey image and checks where the pixels that differ from the grey
 * land. The plain-text and HTML helpers both build styled text and options, then hand them to the
 * first helper, which lays the text out, paints it and returns the image. Tests reduce that image
 * to ink boxes or bands of inked rows and compare these with tolerances that absorb font
 * differences. The fixture's style feeds each render, so a test that changes its face changes the
 * renders that follow.
 */
#include <gtest/gtest.h>

#include <QFontInfo>

#include "swf/render/edit_text_layout.h"
#include "swf/render/font_device.h"
#include "swf/render/html_text_parser.h"
#include "swf/render/text_painter.h"
#include "text_test_support.h"

// Edit text in device fonts, judged by where the ink lands. Fonts differ between machines, so the
// checks compare positions with each other and with the field's edges, not exact pixels.

namespace swf::render {
namespace {

using testing::inkBands;
using testing::inkBox;

// Opaque mid grey differs from the default text and from the black border and white background
// used below, so each of them stands out against it.
constexpr QRgb kPaper = 0xff808080;

class DeviceFieldTest : public ::testing::Test {
  protected:
    // Qt's font and text drawing needs a GUI application object, so it has to exist before a test
    // renders.
    void SetUp() override { testing::ensureGuiApplication(); }

    // A field of w x h pixels at the image's top-left corner, the image one pixel per 20 twips.
    QImage render(const StyledText& text, int w, int h, EditTextLayoutOptions o = {},
                  EditTextFrame frame = {}) {
        // Bounds and base style are overwritten here, so values a caller puts in the options are
        // lost. A width of 300 pixels becomes 6000 twips.
        o.bounds = QRectF(0, 0, w * 20.0, h * 20.0);
        o.baseStyle = style;
        // The 20 spare pixels to the right and below reveal paint that escapes the field, which an
        // image of the field's own size would cut off unseen.
        QImage image(w + 20, h + 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(kPaper);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(1 / 20.0, 1 / 20.0);
        paintEditText(p, layoutEditText(text, o), frame);
        return image;
    }
    QImage render(const QString& plain, ParagraphFormat f, int w = 300, int h = 100,
                  EditTextLayoutOptions o = {}) {
        // Multiline is forced on even when the caller passes options, so carriage returns in the
        // text start new lines.
        o.multiline = true;
        return render(plainStyledText(plain, style, f), w, h, o);
    }
    QImage renderHtml(const QString& html, int w = 300, int h = 100) {
        EditTextLayoutOptions o;
        o.multiline = true;
        return render(parseHtmlText(html, style, {}), w, h, o);
    }

    // 400 twips are 20 pixels at this scale. GoogleTest builds a new fixture for each test, so a
    // changed face does not carry over to the next one.
    TextStyle style = testing::textStyle(QStringLiteral("_sans"), 400);
};

ParagraphFormat format(TextAlign align, double left = 0, double right = 0, double indent = 0) {
    ParagraphFormat f;
    f.align = align;
    f.leftMargin = left;
    f.rightMargin = right;
    f.indent = indent;
    return f;
}

TEST_F(DeviceFieldTest, AlignsInkBetweenTheInsets) {
    QRect left = inkBox(render("Hello", format(TextAlign::Left)), kPaper);
    QRect center = inkBox(render("Hello", format(TextAlign::Center)), kPaper);
    QRect right = inkBox(render("Hello", format(TextAlign::Right)), kPaper);
    ASSERT_FALSE(left.isEmpty());
    // The same word may start at a different fraction of a pixel in each alignment, so
    // antialiasing can change its width by one.
    EXPECT_NEAR(left.width(), center.width(), 1);
    EXPECT_NEAR(left.width(), right.width(), 1);
    EXPECT_GE(left.left(), 2);  // the 2-pixel inset, plus the first glyph's bearing
    EXPECT_LE(left.left(), 6);
    EXPECT_LE(right.right(), 297);
    EXPECT_GE(right.right(), 292);
    EXPECT_NEAR(center.center().x(), 150, 2);
    EXPECT_EQ(left.top(), right.top());
}

TEST_F(DeviceFieldTest, MarginsAndIndentMoveTheInk) {
    QRect plain = inkBox(render("Hello", format(TextAlign::Left)), kPaper);
    QRect margin = inkBox(render("Hello", format(TextAlign::Left, 400)), kPaper);
    // 400 twips of margin are 20 pixels. Taking the difference of two renders cancels the inset
    // and the glyph's own bearing.
    EXPECT_NEAR(margin.left() - plain.left(), 20, 1);
    QRect rightPlain = inkBox(render("Hello", format(TextAlign::Right)), kPaper);
    QRect rightMargin = inkBox(render("Hello", format(TextAlign::Right, 0, 600)), kPaper);
    EXPECT_NEAR(rightPlain.right() - rightMargin.right(), 30, 1);

    EditTextLayoutOptions wrap;
    wrap.wordWrap = true;
    QImage indented = render("Hello Hello", format(TextAlign::Left, 0, 0, 500), 100, 100, wrap);
    auto bands = inkBands(indented, kPaper);
    // Stop here unless there are two lines, since both bands are indexed below.
    ASSERT_EQ(bands.size(), 2u);
    // A band holds its first and last inked row, both inclusive, hence the + 1 for the height.
    QRect first = inkBox(indented, kPaper,
                         QRect(0, bands[0].first, 320, bands[0].second - bands[0].first + 1));
    QRect second = inkBox(indented, kPaper,
                          QRect(0, bands[1].first, 320, bands[1].second - bands[1].first + 1));
    // Only the first line takes the indent: 500 twips are 25 pixels.
    EXPECT_NEAR(first.left() - second.left(), 25, 1);
}

TEST_F(DeviceFieldTest, WrapsInsideTheFieldAndClipsWithoutWrap) {
    const QString words = QStringLiteral("one two three four five six seven");
    EditTextLayoutOptions wrap;
    wrap.wordWrap = true;
    QImage wrapped = render(words, {}, 90, 300, wrap);
    EXPECT_GE(inkBands(wrapped, kPaper).size(), 4u);
    // The right inset of 2 pixels in a 90-pixel field ends the text area at x = 88.
    EXPECT_LE(inkBox(wrapped, kPaper).right(), 88);

    QImage clipped = render(words, {}, 90, 300);
    EXPECT_EQ(inkBands(clipped, kPaper).size(), 1u);
    EXPECT_EQ(inkBox(clipped, kPaper).right(), 89);  // runs on to the field's edge and stops
}

TEST_F(DeviceFieldTest, LeadingSpreadsLines) {
    // Gives the distance between the first inked rows of two lines. The EXPECT does not stop the
    // lambda, so the size is tested again before indexing and a wrong count yields 0.
    auto tops = [&](double leading) {
        ParagraphFormat f;
        f.leading = leading;
        auto bands = inkBands(render("Hx\rHx", f), kPaper);
        EXPECT_EQ(bands.size(), 2u);
        return bands.size() == 2 ? bands[1].first - bands[0].first : 0;
    };
    // Subtracting the run without leading removes the font's own line height and leaves 200 / 20 =
    // 10 pixels.
    EXPECT_NEAR(tops(200) - tops(0), 10, 1);
}

TEST_F(DeviceFieldTest, FrameColoursAndClip) {
    EditTextFrame frame{true, true, 0xff000000, 0xffffffff};
    QImage framed = render(plainStyledText("", style, {}), 100, 50, {}, frame);
    EXPECT_EQ(framed.pixel(0, 25), 0xff000000u);
    EXPECT_EQ(framed.pixel(50, 0), 0xff000000u);
    // Column 99 and row 49 are the last ones inside a 100 x 50 field, so the border lies within
    // the bounds.
    EXPECT_EQ(framed.pixel(99, 25), 0xff000000u);
    EXPECT_EQ(framed.pixel(50, 49), 0xff000000u);
    EXPECT_EQ(framed.pixel(50, 25), 0xffffffffu);
    EXPECT_EQ(framed.pixel(110, 60), kPaper);  // outside the field
    QImage bare = render(plainStyledText("", style, {}), 100, 50);
    EXPECT_EQ(bare.pixel(50, 25), kPaper);
    EXPECT_EQ(bare.pixel(0, 0), kPaper);
}

TEST_F(DeviceFieldTest, HtmlStylesChangeTheInk) {
    QImage red = renderHtml("<font color=\"#ff0000\" size=\"40\">MMMM</font>");
    bool pureRed = false;
    // Antialiased edges mix red with the paper, so one fully covered pixel is enough to prove the
    // colour.
    for (int y = 0; y < red.height() && !pureRed; ++y)
        for (int x = 0; x < red.width() && !pureRed; ++x) pureRed = red.pixel(x, y) == 0xffff0000u;
    EXPECT_TRUE(pureRed);

    QRect regular = inkBox(renderHtml("Hello"), kPaper);
    QRect bold = inkBox(renderHtml("<b>Hello</b>"), kPaper);
    QRect big = inkBox(renderHtml("<font size=\"40\">Hello</font>"), kPaper);
    EXPECT_GT(bold.width(), regular.width());
    // Markup sizes count pixels: 40 against the base style's 400 / 20 = 20 doubles the width.
    EXPECT_NEAR(big.width(), 2 * regular.width(), 3);
    QImage underlined = renderHtml("<u>Hello</u>");
    // "Hello" has no descenders, so an underline below the baseline must lower the bottom of the
    // ink.
    EXPECT_GT(inkBox(underlined, kPaper).bottom(), regular.bottom());
}

TEST_F(DeviceFieldTest, GenericAndUnknownFacesFallBack) {
    // Sets the face in the fixture's shared style, which each later call replaces again.
    auto width = [&](const char* face, const char* text) {
        style.face = QString::fromUtf8(face);
        return inkBox(render(QString::fromUtf8(text), {}), kPaper).width();
    };
    // A typewriter face gives every character one advance; ink widths follow it.
    int narrowMono = width("_typewriter", "i.i.i.i.i.i");
    int wideMono = width("_typewriter", "M.M.M.M.M.M");
    EXPECT_NEAR(narrowMono, wideMono, 12);
    int narrowSans = width("_sans", "i.i.i.i.i.i");
    int wideSans = width("_sans", "M.M.M.M.M.M");
    EXPECT_GT(wideSans - narrowSans, 20);
    // A name the system lacks is still drawn, in a sans family.
    int unknown = width("No Such Font Anywhere", "Hello");
    int sans = width("_sans", "Hello");
    EXPECT_GT(unknown, sans / 2);
    EXPECT_LT(unknown, sans * 2);
    // The generic names draw in the faces movies were made with, where the system has them.
    auto family = [](const char* face) {
        // QFontInfo reports the family that was matched, not the one that was asked for.
        return QFontInfo(deviceFont(testing::textStyle(QString::fromUtf8(face), 240))).family();
    };
    EXPECT_EQ(family("_sans"), family("Arial"));
    EXPECT_EQ(family("_serif"), family("Times New Roman"));
    EXPECT_EQ(family("_typewriter"), family("Courier New"));
    EXPECT_GT(width("_serif", "Hello"), 0);
}

TEST_F(DeviceFieldTest, MarkupSoupDrawsWithoutFault) {
    for (unsigned seed = 1; seed <= 10; ++seed) {
        EditTextLayoutOptions o;
        o.multiline = true;
        // Odd seeds wrap and even ones do not, so both line-breaking paths meet broken markup.
        o.wordWrap = seed % 2;
        QImage image = render(parseHtmlText(testing::markupSoup(seed, 300), style, {}), 150, 80, o);
        // The image is 170 x 100 pixels, which puts this one in the spare strip outside the 150 x
        // 80 field.
        EXPECT_EQ(image.pixel(165, 95), kPaper);  // nothing outside the field
    }
}

}  // namespace
}  // namespace swf::render
