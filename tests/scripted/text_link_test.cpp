// Links in a field's HTML followed by a click: "asfunction:" links call the movie's function
// with their argument, other links go where getURL goes with their target; the click must
// press and release on the same link, in any field; the hand shows over a link, and a press on
// one in a selectable field starts no selection.
// Metrics here are the player's estimate (6 pixels a character at 12 points, the text 2 pixels
// inside the field), so positions are exact: the field `t` at (10, 10) shows "link plain",
// the link's characters between x 12 and 36, "plain" from 42 to 72.

#include <gtest/gtest.h>

#include "scripted_scene.h"
#include "swf/player/text_field.h"

namespace swf::testing {
namespace {

constexpr double kTwips = 20;
constexpr double kOnLink = 20, kOnPlain = 50, kPastText = 100, kRow = 18;

std::string linkMovie(const char* href, const char* fieldSetup = "") {
    return std::string(
               "function hit(a) { trace('hit ' + a); }"
               "_root.createEmptyMovieClip('box', 1);"
               "box.hit = function(a) { trace('box ' + a); };"
               "_root.createTextField('t', 5, 10, 10, 150, 30);"
               "t.html = true;") +
           fieldSetup + "t.htmlText = '<a href=\"" + href + "\" target=\"_blank\">link</a> plain';";
}

void click(Player& p, double x, double y = kRow) {
    p.pointerMove(x * kTwips, y * kTwips);
    p.pointerDown();
    p.pointerUp();
}

struct LinkCase {
    const char* name;
    const char* href;
    const char* fieldSetup;
    const char* traced;
    std::vector<std::string> loads;
};

const LinkCase kLinkCases[] = {
    {"FunctionWithArgument", "asfunction:hit,one", "", "hit one\n", {}},
    {"DottedPathFromTheParent", "asfunction:_root.box.hit,two", "", "box two\n", {}},
    {"ArgumentKeepsLaterCommas", "ASFunction:hit,a,b", "", "hit a,b\n", {}},
    {"NoCommaNoArgument", "asfunction:hit", "", "hit undefined\n", {}},
    {"MissingFunctionDoesNothing", "asfunction:_root.nothing.here,x", "", "", {}},
    {"EmptyNameDoesNothing", "asfunction:,x", "", "", {}},
    {"WebLinkGoesToTheHost",
     "http://example.org/page",
     "",
     "",
     {"http://example.org/page -> _blank"}},
    {"InputFieldsFollowLinksToo", "asfunction:hit,in", "t.type = 'input';", "hit in\n", {}},
    {"UnselectableFieldsFollowLinksToo",
     "asfunction:hit,fixed",
     "t.selectable = false;",
     "hit fixed\n",
     {}},
};

class TextLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(TextLinks, AClickOnTheLinkFollowsItAndAClickBesideItDoesNothing) {
    const LinkCase& c = GetParam();
    ScriptedScene scene(linkMovie(c.href, c.fieldSetup), 200, 100);
    Player& p = scene.player();
    click(p, kOnPlain);
    click(p, kPastText);
    click(p, kOnLink, 60);  // below the field
    EXPECT_EQ(scene.traced(), "");
    EXPECT_TRUE(scene.host().loads.empty());
    click(p, kOnLink);
    EXPECT_EQ(scene.traced(), c.traced);
    EXPECT_EQ(scene.host().loads, c.loads);
}

INSTANTIATE_TEST_SUITE_P(Links, TextLinks, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextLinks, PressAndReleaseMustBothBeOnTheLink) {
    ScriptedScene scene(linkMovie("asfunction:hit,one"), 200, 100);
    Player& p = scene.player();
    p.pointerMove(kOnLink * kTwips, kRow * kTwips);
    p.pointerDown();
    p.pointerMove(kOnPlain * kTwips, kRow * kTwips);
    p.pointerUp();
    p.pointerMove(kOnPlain * kTwips, kRow * kTwips);
    p.pointerDown();
    p.pointerMove(kOnLink * kTwips, kRow * kTwips);
    p.pointerUp();
    EXPECT_EQ(scene.traced(), "");
}

TEST(TextLinks, APressOnALinkInASelectableFieldStartsNoSelection) {
    ScriptedScene scene(linkMovie("asfunction:hit,one", "t.selectable = true;"), 200, 100);
    Player& p = scene.player();
    p.pointerMove(14 * kTwips, kRow * kTwips);
    p.pointerDown();
    p.pointerMove(32 * kTwips, kRow * kTwips);
    p.pointerUp();
    EXPECT_EQ(scene.traced(), "hit one\n");
    const TextField& f = *p.root().childByName("t", true)->textField();
    EXPECT_EQ(f.selectionBegin(), f.selectionEnd());
}

TEST(TextLinks, TheHandShowsOverTheLinkOnly) {
    ScriptedScene selectable(linkMovie("http://example.org/", "t.selectable = true;"), 200, 100);
    Player& p = selectable.player();
    p.pointerMove(kOnLink * kTwips, kRow * kTwips);
    EXPECT_EQ(p.cursor(), Cursor::Hand);
    p.pointerMove(kOnPlain * kTwips, kRow * kTwips);
    EXPECT_EQ(p.cursor(), Cursor::IBeam);
    ScriptedScene fixed(linkMovie("http://example.org/", "t.selectable = false;"), 200, 100);
    Player& q = fixed.player();
    q.pointerMove(kOnLink * kTwips, kRow * kTwips);
    EXPECT_EQ(q.cursor(), Cursor::Hand);
    q.pointerMove(kOnPlain * kTwips, kRow * kTwips);
    EXPECT_EQ(q.cursor(), Cursor::Arrow);
}

}  // namespace
}  // namespace swf::testing
