// Images in the HTML of text fields: each shows in a clip inside the field (found by
// getImageReference), at the field's margin, and the text flows beside it. The fields show the
// embedded font "Squares" (a 'W' is a square of 15.6 pixels at 20 pixels) in red; the symbol
// "box" is a blue square of 20 pixels, "card" a clip holding a green 30 by 20 pixel shape,
// "grower" a clip whose first frame's script attaches a box.

#include <gtest/gtest.h>

#include "as_compiler.h"
#include "scripted_scene.h"
#include "text_writer.h"

namespace swf::testing {
namespace {

std::vector<Tag> fontAndBox() {
    return {Tag{kDefineFont2, defineFont2Body(squaresFont())},
            rectShapeTag(7, 400, 400, Color{0, 0, 255}),
            rectShapeTag(8, 600, 400, Color{0, 255, 0}),
            spriteTag(9, {{placeTag(1, 8)}}),
            spriteTag(10, {{actionTag(compileActions("this.attachMovie('box', 'b', 1);"))}}),
            {kExportAssets, assetList({{7, "box"}, {9, "card"}, {10, "grower"}})}};
}

// A field at 10,10 (150 by 60 pixels) in HTML, showing `html` after the image tag.
std::string fieldWith(const std::string& img, const std::string& text = "W") {
    return "_root.createTextField('t', 5, 10, 10, 150, 60); t.embedFonts = true; t.html = true;"
           "t.multiline = true; t.wordWrap = true; t.htmlText = '" +
           img + "<font face=\"Squares\" size=\"20\" color=\"#FF0000\">" + text + "</font>';";
}

const QColor kRed(255, 0, 0), kWhite(255, 255, 255), kBlue(0, 0, 255), kGreen(0, 255, 0);

struct Pixel {
    int x, y;
    QColor color;
};

struct ImageCase {
    const char* name;
    std::string script;
    std::vector<Pixel> pixels;
};

class TextImages : public ::testing::TestWithParam<ImageCase> {};

TEST_P(TextImages, TheTextFlowsBesideTheImage) {
    ScriptedScene scene(GetParam().script, 200, 100, fontAndBox());
    const QImage image = scene.render();
    for (const Pixel& p : GetParam().pixels) {
        EXPECT_TRUE(near(at(image, p.x, p.y), p.color))
            << "at " << p.x << "," << p.y << ": " << at(image, p.x, p.y).name().toStdString()
            << " wanted " << p.color.name().toStdString();
    }
    EXPECT_TRUE(scene.warnings().empty());
}

const ImageCase kImageCases[] = {
    // The box at 12..32 pixels; the W right of it from 32.
    {"LeftWithoutSpace",
     fieldWith("<img src=\"box\" id=\"pic\" hspace=\"0\" vspace=\"0\">"),
     {{20, 20, kBlue}, {39, 19, kRed}, {15, 40, kWhite}, {60, 19, kWhite}}},
    // 8 pixels of room on each side by default: the box at 20..40, the W from 48.
    {"DefaultSpacing",
     fieldWith("<img src=\"box\" id=\"pic\">"),
     {{30, 30, kBlue}, {15, 30, kWhite}, {44, 25, kWhite}, {55, 25, kRed}}},
    // Right-aligned and stretched to 40 pixels wide: 118..158; the text stays at the left.
    {"RightAndStretched",
     fieldWith("<img src=\"box\" id=\"pic\" align=\"right\" width=\"40\" height=\"20\" "
               "hspace=\"0\" vspace=\"0\">"),
     {{120, 20, kBlue}, {155, 20, kBlue}, {110, 20, kWhite}, {19, 19, kRed}}},
    // A clip without a size in the tag takes its content's: 30 by 20 pixels at 12, 12; the W
    // from 42.
    {"ClipOfItsOwnSize",
     fieldWith("<img src=\"card\" id=\"pic\" hspace=\"0\" vspace=\"0\">"),
     {{38, 28, kGreen}, {50, 19, kRed}, {30, 19, kGreen}, {25, 38, kWhite}}},
    // What the clip's own first frame's script puts in counts: the box, the W from 32.
    {"ClipFilledByItsScript",
     fieldWith("<img src=\"grower\" hspace=\"0\" vspace=\"0\">"),
     {{20, 20, kBlue}, {39, 19, kRed}, {15, 40, kWhite}}},
    // Half its height given: half as wide too, the W from 27.
    {"ClipHalfHeight",
     fieldWith("<img src=\"card\" height=\"10\" hspace=\"0\" vspace=\"0\">"),
     {{20, 15, kGreen}, {35, 19, kRed}, {20, 25, kWhite}}},
    // Lines below the image use the whole width again.
    {"BelowTheImage",
     fieldWith("<img src=\"box\" hspace=\"0\" vspace=\"0\" height=\"30\" width=\"20\">",
               "W<br>W<br>W"),
     {{39, 19, kRed}, {39, 39, kRed}, {19, 58, kRed}, {19, 39, kBlue}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TextImages, ::testing::ValuesIn(kImageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextImages, GetImageReferenceFindsTheImageClip) {
    ScriptedScene scene(
        fieldWith("<img src=\"box\" id=\"pic\" width=\"40\" hspace=\"0\" vspace=\"0\">") +
            "var r = t.getImageReference('pic'); trace(typeof r); trace(r._width + ' ' + "
            "r._height + ' ' + r._x); trace(t.getImageReference('none')); trace(t.text); "
            "t.htmlText = 'plain'; trace(t.getImageReference('pic'));",
        200, 100, fontAndBox());
    EXPECT_EQ(scene.traced(), "movieclip\n40 40 12\nundefined\nW\nundefined\n");
}

TEST(TextImages, AnImageThatNamesNoSymbolIsLoadedIntoItsClip) {
    ScriptedScene scene(fieldWith("<img src=\"photo.jpg\" id=\"p\" width=\"10\" height=\"10\">") +
                            "trace(typeof t.getImageReference('p'));",
                        200, 100, fontAndBox());
    EXPECT_EQ(scene.traced(), "movieclip\n");
    ASSERT_EQ(scene.host().loads.size(), 1u);
    EXPECT_EQ(scene.host().loads[0], "photo.jpg -> _level0.t.p");
}

// htmlText gives each image's tag back where it stood, inside the markup of the text there,
// with the size it shows at and every setting.
struct HtmlCase {
    const char* name;
    std::string html;
    std::string expected;
};

class TextImagesHtml : public ::testing::TestWithParam<HtmlCase> {};

TEST_P(TextImagesHtml, HtmlTextWritesTheTagBack) {
    ScriptedScene scene(
        "_root.createTextField('t', 5, 10, 10, 150, 60); t.html = true; t.multiline = true;"
        "t.htmlText = '" +
            GetParam().html + "'; trace(t.htmlText);",
        200, 100, fontAndBox());
    EXPECT_EQ(scene.traced(), GetParam().expected + "\n");
}

const std::string kPara = "<P ALIGN=\"LEFT\">";
const std::string kTimes =
    "<FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"0\" "
    "KERNING=\"0\">";
const std::string kSquares =
    "<FONT FACE=\"Squares\" SIZE=\"20\" COLOR=\"#FF0000\" LETTERSPACING=\"0\" KERNING=\"0\">";
const std::string kSquaresOpen = "<font face=\"Squares\" size=\"20\" color=\"#FF0000\">";

const HtmlCase kHtmlCases[] = {
    {"EverySettingBetweenWords",
     kSquaresOpen + "W<img src=\"box\" id=\"pic\" width=\"30\" height=\"10\" align=\"right\" "
                    "hspace=\"2\" vspace=\"4\">W</font>",
     kPara + kSquares +
         "W<IMG SRC=\"box\" WIDTH=\"30\" HEIGHT=\"10\" ALIGN=\"right\" HSPACE=\"2\" "
         "VSPACE=\"4\" ID=\"pic\">W</FONT></P>"},
    // Without a size the symbol's own (20 pixels) shows; the default spacing is 8 pixels.
    {"OwnSizeAndDefaults", "<img src=\"box\">" + kSquaresOpen + "W</font>",
     kPara + kSquares +
         "<IMG SRC=\"box\" WIDTH=\"20\" HEIGHT=\"20\" ALIGN=\"left\" HSPACE=\"8\" "
         "VSPACE=\"8\">W</FONT></P>"},
    // One side given keeps the proportions.
    {"OneSideGiven", "<img src=\"box\" height=\"40\" hspace=\"0\">",
     kPara + kTimes +
         "<IMG SRC=\"box\" WIDTH=\"40\" HEIGHT=\"40\" ALIGN=\"left\" HSPACE=\"0\" "
         "VSPACE=\"8\"></FONT></P>"},
    // At the end of a paragraph it closes that paragraph's text; at the start of the next it
    // opens that one; inside a bold link it stands inside the link's markup.
    {"AtParagraphEdgesAndInsideLinks",
     "a<img src=\"e.jpg\" width=\"5\" height=\"5\"><br><img src=\"s.jpg\" width=\"6\" "
     "height=\"6\">b<a href=\"x\"><b>c<img src=\"l.jpg\" width=\"7\" height=\"7\"></b></a>",
     kPara + kTimes +
         "a<IMG SRC=\"e.jpg\" WIDTH=\"5\" HEIGHT=\"5\" ALIGN=\"left\" HSPACE=\"8\" "
         "VSPACE=\"8\"></FONT></P>" +
         kPara + kTimes +
         "<IMG SRC=\"s.jpg\" WIDTH=\"6\" HEIGHT=\"6\" ALIGN=\"left\" HSPACE=\"8\" "
         "VSPACE=\"8\">b</FONT>" +
         kTimes +
         "<A HREF=\"x\" TARGET=\"\"><B>c<IMG SRC=\"l.jpg\" WIDTH=\"7\" HEIGHT=\"7\" "
         "ALIGN=\"left\" HSPACE=\"8\" VSPACE=\"8\"></B></A></FONT></P>"},
    // Markup in a source or id is written as entities.
    {"SourceAndIdEscaped", "<img src=\"a<b\" id=\\'q\"x\\' width=\"1\" height=\"1\">",
     kPara + kTimes +
         "<IMG SRC=\"a&lt;b\" WIDTH=\"1\" HEIGHT=\"1\" ALIGN=\"left\" HSPACE=\"8\" "
         "VSPACE=\"8\" ID=\"q&quot;x\"></FONT></P>"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TextImagesHtml, ::testing::ValuesIn(kHtmlCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextImages, HtmlTextReadBackKeepsTheImages) {
    ScriptedScene scene(
        fieldWith("<img src=\"box\" id=\"pic\" hspace=\"0\" vspace=\"0\">") +
            "var before = t.htmlText; t.htmlText = 'gone'; t.htmlText = before;"
            "trace(t.htmlText == before); trace(t.getImageReference('pic')._width);",
        200, 100, fontAndBox());
    EXPECT_EQ(scene.traced(), "true\n20\n");
    // Drawn as before: the box at 12..32 pixels, the W right of it.
    const QImage image = scene.render();
    EXPECT_TRUE(near(at(image, 20, 20), kBlue));
    EXPECT_TRUE(near(at(image, 39, 19), kRed));
}

TEST(TextImages, EditsKeepTheImagesInTheirPlaces) {
    ScriptedScene scene(
        "_root.createTextField('t', 5, 10, 10, 150, 60); t.html = true;"
        "t.htmlText = 'ab<img src=\"x.jpg\" width=\"1\" height=\"1\">cd';"
        "function show() { var h = t.htmlText; var at = h.indexOf('<IMG');"
        "  trace(h.substring(at - 2, at) + '|' + h.substr(h.indexOf('>', at) + 1, 2)); }"
        "t.replaceText(0, 1, 'XYZ'); show();"  // before: the image moves on
        "t.replaceText(4, 4, '!'); show();"    // at the image: the text comes after it
        "t.replaceText(3, 6, ''); show();"     // across it: it stays at the cut
        "t.replaceText(5, 5, '?'); show();",   // after it: it stays
        200, 100, fontAndBox());
    EXPECT_EQ(scene.traced(), "Zb|cd\nZb|!c\nYZ|d<\nYZ|d?\n");
}

TEST(TextImages, AMegabyteOfTagsIsBounded) {
    // 32,768 tags between words (1.2 megabytes): the field keeps its first images only, and
    // reads and writes its HTML in bounded time and memory.
    ScriptedScene scene(
        "var h = 'W<img src=\"box\" width=\"2\" height=\"2\">';"
        "for (var i = 0; i < 15; i++) h += h;" +
            fieldWith("' + h + '") +
            "var back = t.htmlText; trace(h.length + ' ' + t.length);"
            "trace(back.split('<IMG').length - 1); t.htmlText = back; trace(t.htmlText == back);",
        200, 100, fontAndBox());
    EXPECT_EQ(scene.traced(), "1212416 32769\n64\ntrue\n");
    scene.render();
}

TEST(TextImages, ManyTagsAreBounded) {
    std::string tags;
    for (int i = 0; i < 500; ++i) tags += "<img src=\"box\" width=\"1\" height=\"1\">";
    ScriptedScene scene(fieldWith(tags) + "trace(t.text);", 200, 100, fontAndBox());
    EXPECT_EQ(scene.traced(), "W\n");
    scene.render();
}

}  // namespace
}  // namespace swf::testing
