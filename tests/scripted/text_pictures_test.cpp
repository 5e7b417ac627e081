// Text fields drawn after scripted changes, checked pixel by pixel. The fields show the
// embedded font "Squares", whose 'W' is a square (800 of 1024 units, advance 1000): at 20
// pixels a square of 15.6 pixels every 19.5 pixels, on lines 20 pixels high, starting 2 pixels
// inside the field.

#include <gtest/gtest.h>

#include "scripted_scene.h"
#include "swf/player/damage.h"
#include "swf/player/text_field.h"
#include "text_writer.h"

namespace swf::testing {
namespace {

// Runs a script on a 200 by 100 stage, renders it and compares chosen pixels with the colours the
// text layout should put there. Most scripts come from squaresField, which makes a field with the
// embedded font and then applies the change under test. The table cases need one picture each. The
// later tests keep a scene alive to check damage between frames, the selection and the caret. The
// expected positions all follow from the field's place: text starts at x 12, so the squares cover
// about 12 to 27.6, 31.5 to 47.1 and 51 to 66.6, and x 19, 39 and 59 fall inside the first, second
// and third.
std::vector<Tag> squaresFontTags() {
    return {Tag{kDefineFont2, defineFont2Body(squaresFont())}};
}

// A field at 10,10 (150 by 60 pixels) showing the font at 20 pixels in red; `more` follows.
std::string squaresField(const std::string& more, const std::string& formatExtra = "") {
    // The order matters: formatExtra must run before setNewTextFormat so that its settings belong
    // to the format handed over, and the text must be set after it, in `more`, to take on that
    // format.
    return "_root.createTextField('t', 5, 10, 10, 150, 60); t.embedFonts = true;"
           "var f = new TextFormat(); f.font = 'Squares'; f.size = 20; f.color = 0xFF0000;" +
           formatExtra + "t.setNewTextFormat(f);" + more;
}

// A stage position in whole pixels, not twips, and the colour wanted there.
struct Pixel {
    int x, y;
    QColor color;
};

struct PictureCase {
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    std::string script;
    std::vector<Pixel> pixels;
};

const QColor kRed(255, 0, 0), kWhite(255, 255, 255), kBlue(0, 0, 255), kGreen(0, 255, 0);

class TextPictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(TextPictures, ShowWhatTheScriptSet) {
    ScriptedScene scene(GetParam().script, 200, 100, squaresFontTags());
    const QImage image = scene.render();
    for (const Pixel& p : GetParam().pixels) {
        EXPECT_TRUE(near(at(image, p.x, p.y), p.color))
            << "at " << p.x << "," << p.y << ": " << at(image, p.x, p.y).name().toStdString()
            << " wanted " << p.color.name().toStdString();
    }
}

// Some positions worked out. A tab stop of 60 puts the square at 12 + 60 = 72, so x 79 is inside
// it. Right alignment ends the 19.5 advance at 160 - 2 = 158, so the square starts at 138.5 and
// covers x 150. A height of 24 leaves room for one 20-pixel line, and the third line, 'WW',
// differs from the first at x 39. setTextFormat(1, 2) excludes its end, so just the second square
// turns green.
const PictureCase kPictureCases[] = {
    {"TextInItsColour",
     squaresField("t.text = 'W';"),
     {{19, 19, kRed}, {39, 19, kWhite}, {19, 40, kWhite}}},
    {"ReplaceTextAddsASquare",
     squaresField("t.text = 'W'; t.replaceText(1, 1, 'W');"),
     {{19, 19, kRed}, {39, 19, kRed}, {59, 19, kWhite}}},
    {"TextColourRecolours",
     squaresField("t.text = 'WW'; t.textColor = 0x0000FF;"),
     {{19, 19, kBlue}, {39, 19, kBlue}}},
    {"FormatOnARange",
     squaresField("t.text = 'WW'; var b = new TextFormat(); b.color = 0x00FF00;"
                  "t.setTextFormat(1, 2, b);"),
     {{19, 19, kRed}, {39, 19, kGreen}}},
    {"BackgroundAndBorder",
     squaresField("t.background = true; t.backgroundColor = 0x00FF00; t.border = true;"
                  "t.borderColor = 0x0000FF;"),
     {{80, 40, kGreen}, {10, 40, kBlue}, {80, 10, kBlue}, {5, 40, kWhite}}},
    {"TabStops",
     squaresField("t.text = '\\tW';", "f.tabStops = [60];"),
     {{19, 19, kWhite}, {79, 19, kRed}}},
    {"RightAligned",
     squaresField("t.text = 'W';", "f.align = 'right';"),
     {{19, 19, kWhite}, {150, 19, kRed}}},
    {"AutoSizeKeepsTheRightEdge",
     squaresField("t.autoSize = 'right'; t.border = true; t.text = 'W';"),
     {{146, 19, kRed}, {19, 19, kWhite}, {80, 40, kWhite}}},
    {"ScrolledToTheThirdLine",
     squaresField("t.multiline = true; t._height = 24; t.text = 'W\\r\\rWW'; t.scroll = 3;"),
     {{19, 19, kRed}, {39, 19, kRed}}},
    {"UnscrolledShowsTheFirstLine",
     squaresField("t.multiline = true; t._height = 24; t.text = 'W\\r\\rWW';"),
     {{19, 19, kRed}, {39, 19, kWhite}}},
    {"HtmlInTheFont",
     "_root.createTextField('t', 5, 10, 10, 150, 60); t.embedFonts = true; t.html = true;"
     "t.htmlText = '<font face=\"Squares\" size=\"20\" color=\"#0000FF\">W</font><font "
     "face=\"Squares\" size=\"20\" color=\"#00FF00\">W</font>';",
     {{19, 19, kBlue}, {39, 19, kGreen}}},
    {"PasswordShowsStarsNotSquares",
     squaresField("t.password = true; t.text = 'W';"),
     {{19, 19, kWhite}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TextPictures, ::testing::ValuesIn(kPictureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The table's cases run under the suite name Cases/TextPictures, so a plain TEST can use
// TextPictures without a fixture clash. The handler deletes itself after one run, which leaves the
// following frame with no change to report.
TEST(TextPictures, ChangesOnALaterFrameAreDrawnAndDamageTheField) {
    ScriptedScene scene(squaresField("t.text = 'W'; _root.onEnterFrame = function() {"
                                     "t.text = 'WW'; t.textColor = 0x0000FF; delete "
                                     "_root.onEnterFrame; };"),
                        200, 100, squaresFontTags());
    DamageTracker damage;
    // The first update has no earlier state to compare with and reports everything; it also sets
    // the baseline for the next one.
    EXPECT_TRUE(damage.update(scene.player()).everything);
    QImage image = scene.render();
    EXPECT_TRUE(near(at(image, 19, 19), kRed));
    EXPECT_TRUE(near(at(image, 39, 19), kWhite));
    scene.advance(1);
    const Damage d = damage.update(scene.player());
    ASSERT_FALSE(d.none());
    ASSERT_FALSE(d.everything);
    // Damage areas are in twips, 20 to a pixel, so the pixel 39,19 is looked up as 780,380. One
    // area containing it is enough.
    bool coversSecondSquare = false;
    for (const swf::Rect& r : d.areas)
        coversSecondSquare |=
            r.xMin <= 39 * 20 && r.xMax >= 39 * 20 && r.yMin <= 19 * 20 && r.yMax >= 19 * 20;
    EXPECT_TRUE(coversSecondSquare);
    image = scene.render();
    EXPECT_TRUE(near(at(image, 19, 19), kBlue));
    EXPECT_TRUE(near(at(image, 39, 19), kBlue));
    // Nothing changed since: nothing to redraw.
    scene.advance(1);
    EXPECT_TRUE(damage.update(scene.player()).none());
}

TEST(TextPictures, TheSelectionShowsInvertedAndTheCaretInTheTextColour) {
    ScriptedScene scene(squaresField("t.type = 'input'; t.text = 'WW';"), 200, 100,
                        squaresFontTags());
    Player& p = scene.player();
    p.setTextFocus(p.root().childByName("t", true));
    TextField& f = *p.root().childByName("t", true)->textField();
    f.select(0, 1);
    QImage image = scene.render();
    EXPECT_TRUE(near(at(image, 19, 19), QColor(0, 255, 255)));  // red inverted
    EXPECT_TRUE(near(at(image, 19, 29), QColor(0, 0, 0)));      // the line's white inverted
    EXPECT_TRUE(near(at(image, 39, 19), kRed));                 // not selected
    // The caret after the last square, in the text's colour; a blink takes it away.
    f.select(2, 2);
    image = scene.render();
    // The text starts at x 12 and two advances of 19.5 make 39, so the caret belongs at x 51. The
    // second square ends near 47.1, so the columns tried, 50 to 52, hold no part of it.
    const int caretX = 12 + 39;
    bool caret = false;
    for (int x = caretX - 1; x <= caretX + 1; ++x) {
        const QColor c = at(image, x, 20);
        // Red must exceed green and blue by more than 60, which accepts a caret blended with the
        // background but not plain white, where the three are equal.
        caret |= c.red() > c.green() + 60 && c.red() > c.blue() + 60;
    }
    EXPECT_TRUE(caret);
    p.blinkCaret();
    image = scene.render();
    // All three columns must be white, since the check before accepted the caret in whichever of
    // them it fell.
    for (int x = caretX - 1; x <= caretX + 1; ++x) EXPECT_TRUE(near(at(image, x, 20), kWhite));
}

}  // namespace
}  // namespace swf::testing
