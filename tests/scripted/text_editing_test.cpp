// Editing an input field through the player's text calls: each editing command on a small
// field (one row each), typing bounded by maxChars and restrict, focus and selection by the
// mouse, the clipboard, and what scripts hear (onChanged, the bound variable, onScroller), also
// when what they run removes the field.
// Metrics here are the player's estimate (6 pixels a character at 12 points), so positions
// are exact.

#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "scripted_scene.h"
#include "swf/player/text_field.h"

namespace swf::testing {
namespace {

struct Command {
    TextCommand command;
    bool extend = false;
};
using Step = std::variant<Command, const char*>;  // a command, or text typed

struct EditCase {
    const char* name;
    const char* setup;  // script lines on the input field `t` (10,10 to 110,40 pixels)
    const char* text;
    std::size_t anchor, caret;
    std::vector<Step> steps;
    const char* expectedText;
    std::size_t expectedAnchor, expectedCaret;
};

class MemoryClipboard : public TextClipboard {
  public:
    std::string text() override { return held; }
    void setText(const std::string& utf8) override { held = utf8; }
    std::string held;
};

TextField& fieldOf(ScriptedScene& scene, const char* name = "t") {
    DisplayObject* o = scene.player().root().childByName(name, true);
    if (!o || !o->textField()) throw std::runtime_error("no field");
    return *o->textField();
}

DisplayObject* t(ScriptedScene& scene) {
    DisplayObject* c = scene.player().root().childByName("c", true);
    return c && c->clip() ? c->clip()->childByName("t", true) : nullptr;
}

std::string makeField(const char* setup, const char* text) {
    return std::string("_root.createTextField('t', 5, 10, 10, 100, 30); t.type = 'input';") +
           setup + "t.text = '" + text + "';";
}

class EditCommands : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditCommands, ChangeTextAndSelectionAsExpected) {
    const EditCase& c = GetParam();
    ScriptedScene scene(makeField(c.setup, c.text), 200, 100);
    MemoryClipboard clipboard;
    clipboard.held = "PASTE";
    scene.player().setTextClipboard(&clipboard);
    DisplayObject* o = scene.player().root().childByName("t", true);
    ASSERT_TRUE(o);
    scene.player().setTextFocus(o);
    TextField& f = fieldOf(scene);
    f.select(c.anchor, c.caret);
    for (const Step& s : c.steps) {
        if (const auto* command = std::get_if<Command>(&s))
            EXPECT_TRUE(scene.player().textCommand(command->command, command->extend));
        else
            EXPECT_TRUE(scene.player().textInput(std::get<const char*>(s)));
    }
    EXPECT_EQ(utf16ToUtf8(f.text()), c.expectedText);
    EXPECT_EQ(f.anchor(), c.expectedAnchor);
    EXPECT_EQ(f.caret(), c.expectedCaret);
}

using C = TextCommand;
const EditCase kEditCases[] = {
    {"TypeAtTheCaret", "", "ac", 1, 1, {"b"}, "abc", 2, 2},
    {"TypeOverTheSelection", "", "abcd", 1, 3, {"X"}, "aXd", 2, 2},
    {"BackspaceBeforeTheCaret", "", "abc", 2, 2, {Command{C::Backspace}}, "ac", 1, 1},
    {"BackspaceAtTheStartDoesNothing", "", "abc", 0, 0, {Command{C::Backspace}}, "abc", 0, 0},
    {"BackspaceTakesTheSelection", "", "abcd", 3, 1, {Command{C::Backspace}}, "ad", 1, 1},
    {"DeleteAfterTheCaret", "", "abc", 1, 1, {Command{C::Delete}}, "ac", 1, 1},
    {"DeleteAtTheEndDoesNothing", "", "abc", 3, 3, {Command{C::Delete}}, "abc", 3, 3},
    {"LeftAndRight",
     "",
     "abc",
     1,
     1,
     {Command{C::Right}, Command{C::Right}, Command{C::Right}},
     "abc",
     3,
     3},
    {"LeftCollapsesASelectionToItsStart", "", "abcd", 1, 3, {Command{C::Left}}, "abcd", 1, 1},
    {"ShiftLeftExtends",
     "",
     "abcd",
     3,
     3,
     {Command{C::Left, true}, Command{C::Left, true}},
     "abcd",
     3,
     1},
    {"HomeAndEnd", "", "abcd", 2, 2, {Command{C::Home}}, "abcd", 0, 0},
    {"ShiftEndSelectsToTheEnd", "", "abcd", 1, 1, {Command{C::End, true}}, "abcd", 1, 4},
    {"HomeAndEndStayOnTheirLine",
     "t.multiline = true;",
     "ab\\rcd",
     4,
     4,
     {Command{C::Home}},
     "ab\rcd",
     3,
     3},
    {"UpAndDownKeepTheColumn",
     "t.multiline = true;",
     "abc\\rdef",
     1,
     1,
     {Command{C::Down}},
     "abc\rdef",
     5,
     5},
    {"SelectAll", "", "abcd", 2, 2, {Command{C::SelectAll}}, "abcd", 0, 4},
    {"WordRightAndLeft", "", "one two", 0, 0, {Command{C::WordRight}}, "one two", 4, 4},
    {"CutThenPaste",
     "",
     "abcd",
     1,
     3,
     {Command{C::Cut}, Command{C::End}, Command{C::Paste}},
     "adbc",
     4,
     4},
    {"PasteReplacesTheSelection", "", "abcd", 0, 2, {Command{C::Paste}}, "PASTEcd", 5, 5},
    {"UndoTheLastEdit", "", "abc", 3, 3, {"d", Command{C::Undo}}, "abc", 3, 3},
    {"EnterBreaksAMultilineField",
     "t.multiline = true;",
     "ab",
     1,
     1,
     {Command{C::Enter}},
     "a\rb",
     2,
     2},
    {"EnterIsIgnoredOnOneLine", "", "ab", 1, 1, {Command{C::Enter}, "\n"}, "ab", 1, 1},
    {"MaxCharsCutsWhatIsTyped", "t.maxChars = 5;", "abc", 3, 3, {"defgh"}, "abcde", 5, 5},
    {"RestrictFiltersTyping", "t.restrict = '0-9';", "", 0, 0, {"a1b2-3"}, "123", 3, 3},
    {"RestrictWithExclusions", "t.restrict = '^a-c';", "", 0, 0, {"abcdef"}, "def", 3, 3},
    {"DynamicFieldsAreNotEdited",
     "t.type = 'dynamic';",
     "abc",
     1,
     1,
     {"x", Command{C::Backspace}, Command{C::Right, true}},
     "abc",
     1,
     2},
    {"PasswordFieldsCopyNothing",
     "t.password = true;",
     "secret",
     0,
     6,
     {Command{C::Copy}, Command{C::End}, Command{C::Paste}},
     "secretPASTE",
     11,
     11},
};

INSTANTIATE_TEST_SUITE_P(Commands, EditCommands, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextEditing, AClickFocusesTheFieldAndPlacesTheCaretADragSelects) {
    ScriptedScene scene(makeField("", "abcdef"), 200, 100);
    Player& p = scene.player();
    // The text starts 2 pixels inside the field, 6 pixels a character.
    p.pointerMove(25 * 20, 20 * 20);
    EXPECT_TRUE(p.isOverSelectableText());
    EXPECT_EQ(p.cursor(), Cursor::IBeam);
    p.pointerDown();
    ASSERT_NE(p.textFocus(), nullptr);
    TextField& f = fieldOf(scene);
    EXPECT_EQ(f.caret(), 2u);
    p.pointerMove(43 * 20, 20 * 20);
    p.pointerUp();
    EXPECT_EQ(f.selectionBegin(), 2u);
    EXPECT_EQ(f.selectionEnd(), 5u);
    EXPECT_TRUE(p.pointerDoubleClick());  // the word under the pointer
    EXPECT_EQ(f.selectionBegin(), 0u);
    EXPECT_EQ(f.selectionEnd(), 6u);
    // A click off every field takes the focus away; typing then goes nowhere.
    p.pointerMove(150 * 20, 80 * 20);
    EXPECT_FALSE(p.isOverSelectableText());
    p.pointerDown();
    p.pointerUp();
    EXPECT_EQ(p.textFocus(), nullptr);
    EXPECT_FALSE(p.textInput("x"));
    EXPECT_EQ(utf16ToUtf8(f.text()), "abcdef");
}

TEST(TextEditing, ScriptsHearEditsAndTheVariableFollows) {
    ScriptedScene scene(
        makeField("t.variable = 'answer';", "") +
        "t.onChanged = function(tf) { trace('changed ' + tf.text + ' ' + answer); };"
        "var l = {}; l.onChanged = function(tf) { trace('listener ' + tf._name); };"
        "t.addListener(l);");
    scene.advance(1);
    scene.player().setTextFocus(scene.player().root().childByName("t", true));
    scene.player().textInput("42");
    scene.player().textCommand(TextCommand::Backspace);
    EXPECT_EQ(scene.traced(), "changed 42 42\nlistener t\nchanged 4 4\nlistener t\n");
    // The other way: the script sets the variable, and the field shows it after the step.
    ScriptedScene shown(makeField("t.variable = 'v';", "") + "v = 'from script';");
    shown.advance(1);
    EXPECT_EQ(utf16ToUtf8(fieldOf(shown).text()), "from script");
}

// The field's variable read or set runs the movie's getters, setters and toString; one that
// removes the field (or its clip) while the engine reads or sets the variable leaves the field
// gone and the movie playing on.
struct RemovingCase {
    const char* name;
    const char* script;  // the field is `t` in the clip `c`, its variable `v` on `c`
    bool typed;          // the variable is set by typing into the field
};

class VariableRemovesItsField : public ::testing::TestWithParam<RemovingCase> {};

TEST_P(VariableRemovesItsField, TheFieldGoesAndTheMoviePlaysOn) {
    ScriptedScene scene(std::string("_root.createEmptyMovieClip('c', 2);"
                                    "c.createTextField('t', 5, 10, 10, 100, 30);"
                                    "c.t.type = 'input'; c.t.variable = 'v'; var t = c.t;") +
                        GetParam().script + "_root.onEnterFrame = function() { trace('frame'); };");
    scene.advance(1);
    Player& p = scene.player();
    if (GetParam().typed) {
        p.setTextFocus(t(scene));
        p.textInput("a");
    }
    scene.advance(2);
    EXPECT_EQ(t(scene), nullptr);
    const std::string traced = scene.traced();
    EXPECT_NE(traced.find("removed"), std::string::npos) << traced;
    EXPECT_NE(traced.find("frame"), std::string::npos) << traced;
}

INSTANTIATE_TEST_SUITE_P(
    All, VariableRemovesItsField,
    ::testing::Values(
        RemovingCase{"GetterRemovesTheField",
                     "c.addProperty('v', function() { trace('removed'); t.removeTextField();"
                     " return 'x'; }, function(x) {});",
                     false},
        RemovingCase{"GetterRemovesTheClip",
                     "c.addProperty('v', function() { trace('removed'); c.removeMovieClip();"
                     " return 'x'; }, function(x) {});",
                     false},
        RemovingCase{"ToStringRemovesTheField",
                     "c.v = {toString: function() { trace('removed'); t.removeTextField();"
                     " return '<b>x</b>'; }}; t.html = true;",
                     false},
        RemovingCase{
            "SetterRemovesTheFieldAsItIsTyped",
            "var typed = false; c.addProperty('v', function() { return typed ? 'a' : ''; },"
            " function(x) { typed = true; trace('removed'); t.removeTextField(); });",
            true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextEditing, TypingPastTheBottomScrollsAndTellsOnScroller) {
    ScriptedScene scene(
        makeField("t.multiline = true; t.onScroller = function() { "
                  "trace('scroll ' + t.scroll); };",
                  ""));
    Player& p = scene.player();
    p.setTextFocus(p.root().childByName("t", true));
    TextField& f = fieldOf(scene);
    for (int i = 0; i < 4; ++i) {
        p.textInput("line");
        p.textCommand(TextCommand::Enter);
    }
    EXPECT_GT(f.scroll(), 1);
    EXPECT_EQ(f.bottomScroll(), 5);  // the caret's empty last line shows
    EXPECT_NE(scene.traced().find("scroll "), std::string::npos);
    p.textCommand(TextCommand::DocumentStart);
    EXPECT_EQ(f.scroll(), 1);
}

TEST(TextEditing, AMegabyteOfHtmlStaysBounded) {
    std::string html;
    while (html.size() < (1u << 20))
        html += "<p><b>bold</b> <font color='#ff0000'>red</font> & </p>";
    ScriptedScene scene(
        "_root.createTextField('t', 5, 0, 0, 100, 100); t.html = true;"
        "t.multiline = true; t.wordWrap = true;");
    TextField& f = fieldOf(scene);
    f.setHtmlText(html);
    EXPECT_GT(f.length(), 100000u);
    EXPECT_LE(f.runs().size(), kMaxFormatRuns);
    EXPECT_GT(f.maxScroll(), 1);
    const QImage image = scene.render();
    EXPECT_FALSE(image.isNull());
}

}  // namespace
}  // namespace swf::testing
