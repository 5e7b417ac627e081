// quelmar-render's scripted keyboard: --key presses and releases a key named as Qt names it,
// --type types into whatever has the focus, both before the ticks they name. Key listeners,
// a button's key-press conditions, Tab and Return on the focus and an input field bound to a
// variable are heard through --trace; bad key options are usage errors.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "as_compiler.h"
#include "render_tool_run.h"
#include "timeline_tags.h"

namespace {

using namespace swf::testing;

constexpr int kPx = 20;

Bytes traced(const std::string& source) {
    Bytes actions = compileActions(source);
    actions.push_back(0);
    return actions;
}

// A 200x60 stage stopped on its first frame: a 40x40 button "b" at (20, 10) whose key-press
// conditions for "a" and Left and whose release trace; an input field "field" at (100, 10),
// bound to the variable "typed", traced each tick it changed; Key and Selection listeners
// trace what they hear ("d" and "u" with Key.getCode and Key.getAscii).
Bytes keyMovie() {
    MovieBuilder m;
    m.version(8).stage({0, 200 * kPx, 0, 60 * kPx}).background(255, 255, 255);
    ButtonRecord r;
    r.states = 0x0f;
    r.characterId = 1;
    ButtonCondition keyA{0, 'a', traced("trace('key a');")};
    ButtonCondition keyLeft{0, 1, traced("trace('key left');")};
    ButtonCondition release{0x08, 0, traced("trace('release b');")};
    Place p;
    p.depth = 1;
    p.characterId = 10;
    p.name = "b";
    p.hasMatrix = true;
    p.matrix.translateX = 20 * kPx;
    p.matrix.translateY = 10 * kPx;
    addFrame(m, {rectShapeTag(1, 40 * kPx, 40 * kPx, Color{255, 0, 0}),
                 Tag{34, defineButton2(10, false, {r}, {keyA, keyLeft, release})}, placeTag(p),
                 actionTag(compileActions(R"(
        var keys = {};
        keys.onKeyDown = function() { trace("d" + Key.getCode() + "," + Key.getAscii()); };
        keys.onKeyUp = function() { trace("u" + Key.getCode()); };
        Key.addListener(keys);
        Selection.addListener({onSetFocus: function(was, now) { trace("focus " + now._name); }});
        createTextField("field", 5, 100, 10, 80, 20);
        field.type = "input";
        field.variable = "typed";
        var typed = "";
        var last = "";
        onEnterFrame = function() {
            if (typed != last) { trace("typed " + typed); last = typed; }
        };
        stop();
    )"))});
    return m.build();
}

class RenderKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        movie = dir.filePath("keys.swf");
        QFile f(movie);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const Bytes bytes = keyMovie();
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    QTemporaryDir dir;
    QString movie;
};

TEST_F(RenderKeys, KeysReachScriptsButtonsAndTheFocusBeforeTheTicksTheyName) {
    struct Case {
        QStringList input;
        const char* traced;
    } cases[] = {
        {{"--key", "A@2"}, "d65,97\nkey a\nu65\n"},
        {{"--key", "F1@3", "--key", "Left@2"}, "d37,0\nkey left\nu37\nd112,0\nu112\n"},
        {{"--key", "Shift+A@2"}, "d16,0\nd65,65\nu65\nu16\n"},
        // Tab goes through the button and the field, Shift+Tab back.
        {{"--key", "Tab@2", "--key", "Tab@3", "--key", "Shift+Tab@4"},
         "d9,9\nfocus b\nu9\nd9,9\nfocus field\nu9\nd16,0\nd9,9\nfocus b\nu9\nu16\n"},
        // Return presses the button with the focus.
        {{"--key", "Tab@2", "--key", "Return@3"}, "d9,9\nfocus b\nu9\nd13,13\nrelease b\nu13\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.join(' ').toStdString());
        const ToolRun run =
            runRenderTool(QStringList{movie, "--frames", "1-4", "--trace"} + c.input);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), c.traced);
    }
}

TEST_F(RenderKeys, TypedTextGoesToTheFieldWithTheFocusAndItsVariable) {
    struct Case {
        QStringList input;
        const char* traced;
    } cases[] = {
        // Clicked into, typed a key at a time, the variable seen the next tick.
        {{"--click", "110,15@2", "--type", "Hi!@2"},
         "focus field\nd72,72\nu72\nd73,105\nu73\nd49,33\nu49\ntyped Hi!\n"},
        // Tabbed into; the last @ ends the text; buttons still hear their keys (a form's
        // Enter); an editing key edits.
        {{"--key", "Tab@2", "--key", "Tab@2", "--type", "a@b@3", "--key", "Backspace@4"},
         "d9,9\nfocus b\nu9\nd9,9\nfocus field\nu9\nd65,97\nkey a\nu65\nd50,64\nu50\nd66,98\nu66\n"
         "typed a@b\nd8,8\nu8\ntyped a@\n"},
        // A character no US key types reaches the field alone.
        {{"--click", "110,15@2", "--type", "n\xc3\xa9@2"},
         "focus field\nd78,110\nu78\ntyped n\xc3\xa9\n"},
        // With nothing focused the keys are heard and nothing is typed.
        {{"--type", "x@2"}, "d88,120\nu88\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.join(' ').toStdString());
        const ToolRun run =
            runRenderTool(QStringList{movie, "--frames", "1-4", "--trace"} + c.input);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), c.traced);
    }
}

TEST_F(RenderKeys, BadKeyOptionsAreUsageErrors) {
    const std::pair<const char*, const char*> bad[] = {
        {"--key", "Nonsense@1"}, {"--key", "A"},        {"--key", "A@0"},
        {"--key", "Meta+A@1"},   {"--key", "A,B@1"},    {"--key", "Menu@1"},
        {"--type", "@1"},        {"--type", "a\x01@1"}, {"--type", "abc"},
    };
    for (const auto& [option, value] : bad) {
        const ToolRun run = runRenderTool({movie, option, value, "-o", dir.filePath("x.png")});
        EXPECT_EQ(run.exitCode, 2) << value;
        EXPECT_TRUE(run.err.contains(option)) << run.err.toStdString();
    }
}

}  // namespace
