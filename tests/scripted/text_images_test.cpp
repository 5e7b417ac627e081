// Images in the HTML of text fields: each shows in a clip inside the field (found by
// getImageReference), at the field's margin, and the text flows beside it. The fields show the
// embedded font "Squares" (a 'W' is a square of 15.6 pixels at 20 pixels) in red; the symbol
// "box" is a blue square of 20 pixels.

#include <gtest/gtest.h>

#include "scripted_scene.h"
#include "text_writer.h"

namespace swf::testing {
namespace {

std::vector<Tag> fontAndBox() {
    return {Tag{kDefineFont2, defineFont2Body(squaresFont())},
            rectShapeTag(7, 400, 400, Color{0, 0, 255}),
            {kExportAssets, assetList({{7, "box"}})}};
}

// A field at 10,10 (150 by 60 pixels) in HTML, showing `html` after the image tag.
std::string fieldWith(const std::string& img, const std::string& text = "W") {
    return "_root.createTextField('t', 5, 10, 10, 150, 60); t.embedFonts = true; t.html = true;"
           "t.multiline = true; t.wordWrap = true; t.htmlText = '" +
           img + "<font face=\"Squares\" size=\"20\" color=\"#FF0000\">" + text + "</font>';";
}

const QColor kRed(255, 0, 0), kWhite(255, 255, 255), kBlue(0, 0, 255);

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

TEST(TextImages, ManyTagsAreBounded) {
    std::string tags;
    for (int i = 0; i < 500; ++i) tags += "<img src=\"box\" width=\"1\" height=\"1\">";
    ScriptedScene scene(fieldWith(tags) + "trace(t.text);", 200, 100, fontAndBox());
    EXPECT_EQ(scene.traced(), "W\n");
    scene.render();
}

}  // namespace
}  // namespace swf::testing
