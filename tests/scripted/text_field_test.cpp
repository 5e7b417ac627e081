// TextField and TextFormat from scripts: a table of cases checked by their trace output, and
// pictures of fields after scripted changes.

#include <gtest/gtest.h>

#include "scripted_scene.h"
#include "swf/player/text_field.h"
#include "text_writer.h"
#include "timeline_tags.h"

namespace swf::testing {
namespace {

// One row of the table: a script run on a fresh field and the whole trace output it must give.
struct TraceCase {
    // Also serves as the googletest name of the case, so it has to be unique and made of letters,
    // digits and underscores.
    const char* name;
    const char* script;  // runs after `t` is made: 10,10 to 110,40 pixels
    // Compared as a whole, with a newline after each traced line. An empty string means the script
    // must trace nothing.
    const char* expected;
};

// Arguments are name, depth, x, y, width and height, so the right edge is 10 + 100 = 110 and the
// bottom 10 + 30 = 40. The case "Defaults" reads the depth 5 back. The closing semicolon matters:
// each case's script is joined on directly behind it.
constexpr const char* kMakeField = "_root.createTextField('t', 5, 10, 10, 100, 30);";

// Holds no state of its own. Every case builds a new scene, so a setting left on one field cannot
// reach the next case.
class TextFieldTrace : public ::testing::TestWithParam<TraceCase> {};

TEST_P(TextFieldTrace, TracesWhatTheFieldHolds) {
    // The field is made and the case's script run as one piece of code. The trace is read without
    // advancing a frame, so a case can only expect what is traced by the time the scene is built.
    ScriptedScene scene(std::string(kMakeField) + GetParam().script, 200, 100);
    EXPECT_EQ(scene.traced(), GetParam().expected);
}

// Ranges are half open: setTextFormat(2, 4, f) changes characters 2 and 3, so 1 and 4 read as not
// italic. A property that differs within the range asked for reads as null. A newline is stored as
// character 13, so 'Hello' plus '\n!' has length 7 with the 13 at index 5. In
// "BrokenTagsReadAsText" the text is 'a<b x=1cd <u x="e': the unfinished tags stay as characters,
// the image adds none, and the italic 'c' lands at index 7. Scroll positions are held between 1
// and maxscroll, and onScroller runs only when the position changes.
const TraceCase kTraceCases[] = {
    {"Defaults",
     "trace(t instanceof TextField); trace(t.text == ''); trace(t.type + ' ' + t.autoSize + ' ' + "
     "t.multiline + ' ' + t.wordWrap + ' ' + t.selectable + ' ' + t.border + ' ' + t.html);"
     "trace(t.maxChars + ' ' + t.restrict + ' ' + t.variable + ' ' + t.scroll + ' ' + "
     "t.getDepth());",
     "true\ntrue\ndynamic none false false true false false\nnull null null 1 5\n"},
    {"TextAndLength",
     "t.text = 'Hello'; trace(t.text + ' ' + t.length); t.text += '\\n!';"
     "trace(t.text.length + ' ' + (t.text.charCodeAt(5) == 13));",
     "Hello 5\n7 true\n"},
    {"HtmlTextParsedWhenHtml",
     "t.html = true; t.htmlText = '<p align=\"center\"><b>Bold</b> &amp; <font color=\"#ff0000\" "
     "size=\"20\">red</font></p>'; trace(t.text); var f = t.getTextFormat(0, 4);"
     "trace(f.bold + ' ' + f.align + ' ' + f.size); f = t.getTextFormat(7);"
     "trace(f.bold + ' ' + f.color.toString(16) + ' ' + f.size);"
     "f = t.getTextFormat(); trace(f.bold + ' ' + f.color + ' ' + f.align);",
     "Bold & red\ntrue center 12\nfalse ff0000 20\nnull null center\n"},
    {"BrokenTagsReadAsText",
     "t.html = true; t.htmlText = 'a<b x=1<i>c</i><img src=\"x<y\" id=\"p\">d <u x=\"e';"
     "trace(t.text); trace(t.getTextFormat(6).italic + ' ' + t.getTextFormat(7).italic + ' ' + "
     "t.getTextFormat(8).italic);",
     "a<b x=1cd <u x=\"e\nfalse true false\n"},
    {"HtmlTextPlainWhenNotHtml", "t.htmlText = '<b>x</b>'; trace(t.text);", "<b>x</b>\n"},
    {"HtmlTextWrittenBack", "t.html = true; t.htmlText = '<b>Hi</b>'; trace(t.htmlText);",
     "<P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\" "
     "LETTERSPACING=\"0\" KERNING=\"0\"><B>Hi</B></FONT></P>\n"},
    {"SetTextFormatOnRanges",
     "t.text = 'abcdef'; var f = new TextFormat(); f.italic = true; f.size = 30;"
     "t.setTextFormat(2, 4, f); trace(t.getTextFormat(1).italic + ' ' + t.getTextFormat(2).italic "
     "+ ' ' + t.getTextFormat(3).size + ' ' + t.getTextFormat(4).italic);"
     "var g = new TextFormat(); g.underline = true; t.setTextFormat(5, g);"
     "trace(t.getTextFormat(4).underline + ' ' + t.getTextFormat(5).underline);"
     "trace(t.getTextFormat(0, 6).italic + ' ' + t.getTextFormat(0, 6).font);",
     "false true 30 false\nfalse true\nnull Times New Roman\n"},
    {"NewTextFormatForLaterText",
     "var f = new TextFormat(); f.color = 0x00ff00; f.tabStops = [10, 40]; f.bullet = true;"
     "t.setNewTextFormat(f); t.text = 'x'; var g = t.getTextFormat(0);"
     "trace(g.color.toString(16) + ' ' + g.tabStops + ' ' + g.bullet);"
     "trace(t.getNewTextFormat().tabStops.length);",
     "ff00 10,40 true\n2\n"},
    {"TextFormatConstructorAndNulls",
     "var f = new TextFormat('Arial', 14, 0xff, true, false, true, 'http://a', '_blank', 'right', "
     "1, 2, 3, 4); trace(f.font + f.size + ' ' + f.color + f.bold + f.italic + f.underline + ' ' + "
     "f.url + f.target + f.align + f.leftMargin + f.rightMargin + f.indent + f.leading);"
     "trace(f.blockIndent + ' ' + f.tabStops + ' ' + f.bullet + ' ' + new TextFormat().font);",
     "Arial14 255truefalsetrue http://a_blankright1234\nnull null null null\n"},
    {"ReplaceSelAndReplaceText",
     "t.text = 'hello world'; t.replaceText(0, 5, 'HELLO'); trace(t.text);"
     "t.replaceText(6, 11, ''); trace(t.text + '|'); t.replaceSel('!'); trace(t.text);",
     "HELLO world\nHELLO |\nHELLO !\n"},
    {"TextColorColoursEverything",
     "t.text = 'ab'; t.textColor = 0x123456; trace(t.textColor.toString(16) + ' ' + "
     "t.getTextFormat(1).color.toString(16)); t.text = 'c'; trace(t.getTextFormat(0).color);",
     "123456 123456\n1193046\n"},
    {"SettingsReadBack",
     "t.type = 'input'; t.autoSize = true; t.maxChars = 4; t.restrict = 'a-z'; t.password = true;"
     "t.border = true; t.borderColor = 0xff0000; t.background = true; t.backgroundColor = 0xff;"
     "t.antiAliasType = 'advanced'; t.embedFonts = true; t.condenseWhite = true; t.variable = 'v';"
     "trace(t.type + ' ' + t.autoSize + ' ' + t.maxChars + ' ' + t.restrict + ' ' + t.password);"
     "trace(t.border + ' ' + t.borderColor + ' ' + t.background + ' ' + t.backgroundColor + ' ' + "
     "t.antiAliasType + ' ' + t.embedFonts + ' ' + t.condenseWhite + ' ' + t.variable);"
     "t.type = 'bogus'; t.autoSize = 'center'; t.maxChars = null; trace(t.type + ' ' + t.autoSize "
     "+ ' ' + t.maxChars);",
     "input left 4 a-z true\ntrue 16711680 true 255 advanced true true v\ninput center null\n"},
    {"ScrollingALongText",
     "t.multiline = true; var s = ''; for (var i = 0; i < 20; i++) { s += 'line ' + i + '\\n'; }"
     "t.text = s; trace(t.maxscroll > 10); t.scroll = 5; trace(t.scroll + ' ' + (t.bottomScroll >= "
     "5)); t.scroll = 1000; trace(t.scroll == t.maxscroll); t.scroll = -3; trace(t.scroll);",
     "true\n5 true\ntrue\n1\n"},
    {"TextSizeGrowsWithTheText",
     "t.text = 'a'; var w1 = t.textWidth; var h1 = t.textHeight; t.text = 'aaaaaaaaaa';"
     "trace((t.textWidth > w1 * 5) + ' ' + (h1 > 5) + ' ' + (t.textHeight == h1));"
     "t.multiline = true; t.text = 'a\\nb'; trace(t.textHeight > h1 * 1.5);",
     "true true true\ntrue\n"},
    {"AutoSizeGrowsTheField",
     "t.autoSize = 'left'; t.text = 'x'; var w = t._width; t.text = 'xxxxxxxxxxxxxxxxxxxxxxxxxxxx';"
     "trace((t._width > w) + ' ' + (t._width > 100)); t.autoSize = 'none'; var kept = t._width;"
     "t.text = 'x'; trace(t._width == kept);",
     "true true\ntrue\n"},
    {"RemoveTextField", "t.removeTextField(); trace(typeof(t.text) + ' ' + _root.t);",
     "undefined undefined\n"},
    {"VariableShowsInTheField", "t.variable = 'score'; score = 42;", ""},
    {"StyleSheetStylesHtml",
     "var css = new TextField.StyleSheet(); trace(css.parseCSS('.hot { color: #FF0000; "
     "font-weight: bold; } p { font-size: 20px; }')); trace(css.getStyleNames().length + ' ' + "
     "css.getStyle('.hot').color); t.styleSheet = css; t.html = true;"
     "t.htmlText = '<p>a<span class=\"hot\">b</span></p>'; trace(t.text + ' ' + "
     "t.getTextFormat(0).size + ' ' + t.getTextFormat(1).bold + ' ' + "
     "t.getTextFormat(1).color.toString(16));",
     "true\n2 #FF0000\nab 20 true ff0000\n"},
    {"FontList", "var l = TextField.getFontList(); trace(l.length > 0);", "true\n"},
    {"OnScrollerWhenAScriptScrolls",
     "t.multiline = true; var s = ''; for (var i = 0; i < 20; i++) { s += 'line ' + i + '\\n'; }"
     "t.text = s; t.onScroller = function(f) { trace('scroller ' + f.scroll + ' ' + (f == t)); };"
     "t.scroll = 3; t.scroll = 3; t.hscroll = 0; t.scroll = 1;",
     "scroller 3 true\nscroller 1 true\n"},
};

// Names each case after its row instead of its index, so a failure or a test filter shows for
// instance "FontList".
INSTANTIATE_TEST_SUITE_P(Cases, TextFieldTrace, ::testing::ValuesIn(kTraceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The clip has no drawing of its own, so a press can reach its onPress only through the area of
// the field inside it. The 40 characters, at around 6 pixels each, take some 240 pixels, which
// puts x 150 well outside the first width and inside the grown one.
TEST(TextFieldHits, AnAutoSizedFieldIsHitWhereItHasGrown) {
    // The field starts 20 pixels wide; its text makes it far wider.
    ScriptedScene scene(
        "_root.createEmptyMovieClip('c', 1); c.createTextField('t', 1, 0, 0, 20, 20);"
        "c.t.autoSize = 'left'; c.t.text = 'a rather long line of text for the field';"
        "c.onPress = function() { trace('pressed'); };",
        300, 100);
    // Pointer positions are in twips, 20 to a pixel. The move must come first, because pressing
    // and releasing carry no position and act where the pointer was last put.
    scene.player().pointerMove(150 * 20, 10 * 20);
    scene.player().pointerDown();
    scene.player().pointerUp();
    // Same x but 60 pixels down: the field grows sideways for its single line, so this point lies
    // below it and the press must miss.
    scene.player().pointerMove(150 * 20, 60 * 20);
    scene.player().pointerDown();
    scene.player().pointerUp();
    // One line proves both halves: the first press hit and the second did not.
    EXPECT_EQ(scene.traced(), "pressed\n");
}

// A duplicate has to take over the field's present state, not start again from its definition, and
// from then on the two fields must be independent.
TEST(TextFieldDuplicates, ACopiedClipsFieldsShowWhatTheOriginalsShow) {
    // A sprite holding a field at depth 1; the script changes the original's field.
    EditTextSpec field;
    field.id = 2;
    // Left, right, top, bottom in twips: 100 by 20 pixels.
    field.bounds = Rect{0, 2000, 0, 400};
    // An editable field reads as type 'input', which the script traces from the copy.
    field.readOnly = false;
    // Would show up in the trace if the copy were built from the definition alone.
    field.text = "initial";
    Place card;
    card.characterId = 3;
    // The script reaches the clip by this name.
    card.name = "card";
    // Definitions come before their use: the field, then the sprite that places it, then the
    // sprite's own placement.
    const std::vector<Tag> tags = {
        {kDefineEditText, defineEditTextBody(field)},
        spriteTag(3, {{placeTag(1, 2)}}),
        placeTag(card),
    };
    // The field has no instance name, so it is looked up by depth. Scripts see timeline depths
    // lowered by 16384, which makes depth 1 into -16383. The copy is inspected in the same script
    // that makes it, so its state must be there as soon as duplicateMovieClip returns. Writing to
    // the copy last shows whether the original follows.
    ScriptedScene scene(
        "var f = card.getInstanceAtDepth(-16383); f.text = 'changed'; f.border = true;"
        "var g = new TextFormat(); g.bold = true; f.setTextFormat(g);"
        "card.duplicateMovieClip('copy', 5); var d = copy.getInstanceAtDepth(-16383);"
        "trace(d.text + ' ' + d.border + ' ' + d.getTextFormat(0).bold + ' ' + d.type);"
        "d.text = 'own'; trace(f.text);",
        200, 100, tags);
    // The second line is the original's text, unmoved by the copy's 'own'.
    EXPECT_EQ(scene.traced(), "changed true true input\nchanged\n");
}

// Covers both orders: `t` has text before it is bound to a variable not yet set, while `u` is
// bound first and its variable is set afterwards.
TEST(TextFieldBinding, TheFieldShowsItsVariableAndGivesItsTextToANewOne) {
    // The second field uses depth 6, since creating it at 5 would replace `t`.
    ScriptedScene scene(
        std::string(kMakeField) +
        "t.text = 'start'; t.variable = 'name'; _root.createTextField('u', 6, 0, 50, 100, 20);"
        "u.variable = 'score'; score = 7;");
    // The script sets `score` after binding it, so the fields are looked at one frame later.
    scene.advance(1);
    DisplayObject* t = scene.player().root().childByName("t", true);
    DisplayObject* u = scene.player().root().childByName("u", true);
    // Stops the test here if a field was not made, before the pointers are used below.
    ASSERT_TRUE(t && u && t->textField() && u->textField());
    // The number 7 is shown as a string.
    EXPECT_EQ(utf16ToUtf8(u->textField()->text()), "7");
    // Binding to the unset variable must not blank the field.
    EXPECT_EQ(utf16ToUtf8(t->textField()->text()), "start");
}

}  // namespace
}  // namespace swf::testing
