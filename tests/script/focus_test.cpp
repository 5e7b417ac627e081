// The keyboard focus in the real script engine: the tab order (on-stage position, tabIndex,
// tabEnabled, tabChildren, clips that act as buttons), Enter and Space pressing the focused
// button, Selection.setFocus and getFocus, onSetFocus and onKillFocus, and when the focus
// rectangle shows (_focusrect).

#include <gtest/gtest.h>

#include "as_compiler.h"
#include "clip_fixture.h"

namespace swf::testing {
namespace {

constexpr int kPx = 20;

Tag asTag(const std::string& source) {
    return scriptTag(compileScript(source));
}

// Three 40x40 buttons placed out of reading order: b3 low on the left, b1 top left, b2 top
// right; their release traces. Then a frame script (ActionScript).
std::vector<Tag> threeButtons(const std::string& script) {
    ButtonRecord r;
    r.states = 0x0f;
    r.characterId = 1;
    ButtonCondition release;
    release.conditions = 0x08;
    release.actions = compileActions("trace('released');");
    release.actions.push_back(0);
    return {rectShapeTag(1, 40 * kPx, 40 * kPx), Tag{34, defineButton2(10, false, {r}, {release})},
            namedPlace(1, 10, "b3", 10, 100),    namedPlace(2, 10, "b1", 10, 10),
            namedPlace(3, 10, "b2", 100, 10),    asTag(script + " stop();")};
}

std::string focusName(Player& p) {
    DisplayObject* f = p.focus();
    return f ? f->name : "none";
}

TEST(Focus, TabWalksTheStopsInTheMoviesOrder) {
    struct Case {
        const char* name;
        std::string script;
        std::vector<bool> shiftTabs;  // each Tab, with Shift or not
        const char* visited;
    };
    const std::vector<Case> cases = {
        {"top to bottom, left to right, round again",
         "",
         {false, false, false, false, true},
         "b1 b2 b3 b1 b3"},
        {"Shift+Tab from nothing starts at the end", "", {true, true}, "b3 b2"},
        {"tabIndex takes only the numbered, by number",
         "b3.tabIndex = 1; b1.tabIndex = 7;",
         {false, false, false},
         "b3 b1 b3"},
        {"tabEnabled false leaves a button out",
         "b2.tabEnabled = false;",
         {false, false, false},
         "b1 b3 b1"},
        {"an invisible button is left out", "b1._visible = false;", {false, false}, "b2 b3"},
        {"a clip that acts as a button is a stop",
         "createEmptyMovieClip('c', 10); c._y = 50; c.lineStyle(1); c.lineTo(30, 30);"
         "c.onRelease = function() {};",
         {false, false, false, false},
         "b1 b2 c b3"},
        {"tabChildren false hides what is inside", "_root.tabChildren = false;", {false}, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipRig rig(clipMovie(8, {threeButtons(c.script)}));
        Player& p = rig.player();
        std::string visited;
        for (bool shift : c.shiftTabs) {
            if (shift) p.keyDown(16, 0);
            p.keyDown(9, 9);
            p.keyUp(9, 9);
            if (shift) p.keyUp(16, 0);
            visited += (visited.empty() ? "" : " ") + focusName(p);
        }
        EXPECT_EQ(visited, c.visited);
    }
}

TEST(Focus, EnterAndSpacePressTheFocusedButton) {
    ClipRig rig(clipMovie(8, {threeButtons("")}));
    Player& p = rig.player();
    p.keyDown(13, 13);  // nothing focused: nothing pressed
    p.keyUp(13, 13);
    p.keyDown(9, 9);
    p.keyUp(9, 9);
    p.keyDown(13, 13);
    p.keyUp(13, 13);
    p.keyDown(9, 9);
    p.keyUp(9, 9);
    p.keyDown(32, 32);
    p.keyUp(32, 32);
    EXPECT_EQ(rig.traced(), "released\nreleased");
    // The buttons show their up state again, not pressed.
    EXPECT_EQ(p.pointerTarget(), nullptr);
}

TEST(Focus, SelectionMovesTheFocusAndEveryoneConcernedHears) {
    ClipRig rig(clipMovie(
        8, {threeButtons(
               "Selection.addListener({onSetFocus: function(o, n) {"
               "  trace('heard ' + (o ? o._name : 'none') + ' to ' + (n ? n._name : 'none')); }});"
               "b1.onKillFocus = function(n) { trace('b1 loses to ' + n._name); };"
               "b2.onSetFocus = function(o) { trace('b2 gets from ' + o._name); };"
               "trace(Selection.getFocus());"
               "trace(Selection.setFocus(b1) + ' ' + Selection.getFocus());"
               "trace(Selection.setFocus('b2') + ' ' + Selection.getFocus());"
               "trace(Selection.setFocus('nowhere') + ' ' + Selection.getFocus());"
               "Selection.setFocus(null); trace(Selection.getFocus());")}));
    EXPECT_EQ(rig.traced(),
              "null\ntrue _level0.b1\ntrue _level0.b2\nfalse _level0.b2\nnull\n"
              "heard none to b1\nb1 loses to b2\nb2 gets from b1\nheard b1 to b2\n"
              "heard b2 to none");
}

TEST(Focus, TheRectangleShowsAfterTabUnlessFocusRectIsOff) {
    struct Case {
        const char* name;
        std::string script;
        bool mousePressed;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"after Tab", "", false, true},
        {"a mouse press hides it", "", true, false},
        {"the movie's _focusrect off", "_focusrect = false;", false, false},
        {"another button's _focusrect off", "b2._focusrect = false;", false, true},
        {"this button's _focusrect off", "b1._focusrect = false;", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipRig rig(clipMovie(8, {threeButtons(c.script)}));
        Player& p = rig.player();
        p.keyDown(9, 9);
        if (c.mousePressed) {
            p.pointerMove(190 * kPx, 190 * kPx);
            p.pointerDown();
            p.pointerUp();
        }
        const auto rect = p.focusRect();
        EXPECT_EQ(rect.has_value(), c.shown);
        if (rect) {
            // b1's box: 40x40 pixels at (10, 10).
            EXPECT_EQ(rect->x0, 10 * kPx);
            EXPECT_EQ(rect->y0, 10 * kPx);
            EXPECT_EQ(rect->x1, 50 * kPx);
            EXPECT_EQ(rect->y1, 50 * kPx);
        }
        EXPECT_EQ(focusName(p), "b1");
    }
}

}  // namespace
}  // namespace swf::testing
