// The mouse as scripts hear it, played by the real player and script engine through the
// player's pointer API: clips with button handlers, hitArea, enabled, trackAsMenu and Button
// objects; mouse events on clips, clip events and Mouse listeners; the wheel; _xmouse and
// _ymouse; Mouse.hide and show and the cursor; startDrag, stopDrag and _droptarget; hostile
// movies.

#include <gtest/gtest.h>

#include <sstream>

#include "as_compiler.h"
#include "scripted_scene.h"

namespace swf::testing {
namespace {

// Drives scripted movies with pointer input and checks what their handlers trace, along with the
// cursor and the player's pointer and drag targets. A test builds a ScriptedScene, whose script
// sets up clips and handlers, then hands play a line of input words and compares the whole trace,
// so the order of events is checked as well as their presence. Scripts share the box helper, and
// buttonScene supplies a timeline button. Positions are written in pixels and multiplied by this
// constant, since the player takes twips, 20 to a pixel.
constexpr double kPx = 20;

// box(parent, name, depth, x, y, w, h): a clip filled over (0, 0, w, h) placed at (x, y).
const std::string kBox = R"(
    function box(parent, name, depth, x, y, w, h) {
        var c = parent.createEmptyMovieClip(name, depth);
        c.beginFill(0xFF0000, 100);
        c.moveTo(0, 0);
        c.lineTo(w, 0);
        c.lineTo(w, h);
        c.lineTo(0, h);
        c.endFill();
        c._x = x;
        c._y = y;
        return c;
    }
)";

// Plays pointer input written as words: "m20,30" moves there (pixels), "d" presses, "u"
// releases, "l" leaves the stage, "w3" turns the wheel by 3, "t" plays a tick.
void play(ScriptedScene& scene, const std::string& input) {
    // Words act strictly in order on one scene, so the pointer's place and a held button carry
    // over from word to word, and from one call to the next on the same scene.
    std::istringstream words(input);
    std::string w;
    Player& p = scene.player();
    while (words >> w) {
        switch (w[0]) {
            case 'm': {
                // For "m20,30" the comma is at index 3, so the two parts are "20" and "30" and the
                // player gets (400, 600). Fractions and negative positions work too. The comma is
                // required: without it the second part would begin with the letter and std::stod
                // would throw.
                const auto comma = w.find(',');
                p.pointerMove(std::stod(w.substr(1, comma - 1)) * kPx,
                              std::stod(w.substr(comma + 1)) * kPx);
                break;
            }
            case 'd':
                p.pointerDown();
                break;
            case 'u':
                p.pointerUp();
                break;
            case 'l':
                p.pointerLeave();
                break;
            case 'w':
                // std::stoi reads a sign, so "w-1" turns the wheel the other way.
                p.pointerWheel(std::stoi(w.substr(1)));
                break;
            case 't':
                scene.advance(1);
                break;
            default:
                // Records a failure and goes on, so a mistyped word cannot pass unnoticed as input
                // that did nothing.
                ADD_FAILURE() << "unknown input word " << w;
        }
    }
}

// A 40x40 clip "b" at the origin tracing each of its button handlers.
const std::string kHandlers = kBox + R"(
    var b = box(_root, "b", 1, 0, 0, 40, 40);
    b.onRollOver = function() { trace("rollOver"); };
    b.onRollOut = function() { trace("rollOut"); };
    b.onPress = function() { trace("press"); };
    b.onRelease = function() { trace("release"); };
    b.onReleaseOutside = function() { trace("releaseOutside"); };
    b.onDragOut = function() { trace("dragOut"); };
    b.onDragOver = function() { trace("dragOver"); };
)";

// The setup script is appended to kHandlers, so it can use b and overrule what was set there. The
// name only labels a failure.
struct HandlerCase {
    const char* name;
    const char* setup;
    const char* input;
    const char* traced;
};

// The rows show which handlers a press binds. A press begun on the clip stays with it, so moving
// away and back is a dragOut and a dragOver, and letting go elsewhere is a releaseOutside. A press
// begun elsewhere gives the clip neither press nor release unless trackAsMenu is set. Moving
// inside the clip does not repeat rollOver, and enabled accepts 1 as true.
TEST(Mouse, ClipsWithButtonHandlersTrackThePointerAsButtons) {
    const HandlerCase cases[] = {
        {"hover", "", "m20,20 m21,21 m80,80", "rollOver\nrollOut\n"},
        {"click", "", "m20,20 d u", "rollOver\npress\nrelease\n"},
        {"out and back", "", "m20,20 d m80,80 m20,20 u",
         "rollOver\npress\ndragOut\ndragOver\nrelease\n"},
        {"release outside", "", "m20,20 d m80,80 u", "rollOver\npress\ndragOut\nreleaseOutside\n"},
        {"pressed elsewhere", "", "m80,80 d m20,20 u", "rollOver\n"},
        {"leaves the stage", "", "m20,20 l", "rollOver\nrollOut\n"},
        {"menu dragged across", "b.trackAsMenu = true;", "m80,80 d m20,20 m80,80 u",
         "dragOver\ndragOut\n"},
        {"menu released on", "b.trackAsMenu = true;", "m80,80 d m20,20 u", "dragOver\nrelease\n"},
        {"disabled", "b.enabled = false;", "m20,20 d u m80,80", ""},
        {"enabled again", "b.enabled = false; b.enabled = 1;", "m20,20 d u",
         "rollOver\npress\nrelease\n"},
        {"hidden", "b._visible = false;", "m20,20 d u", ""},
    };
    for (const HandlerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The stage is larger than the 40-pixel clip, so (80, 80) is off the clip but still on the
        // stage; only "l" leaves the stage.
        ScriptedScene scene(kHandlers + c.setup, 100, 100);
        play(scene, c.input);
        EXPECT_EQ(scene.traced(), c.traced);
    }
}

// Handlers of a class's prototype, and on() handlers of a placement, make a clip active too.
TEST(Mouse, HandlersFromPrototypesAndPlacementsCount) {
    // The prototype is swapped in after the clip exists, so the handler must be found by looking
    // up the chain at the time of the press. Its this is still the clip, as the traced name shows.
    ScriptedScene inherited(kBox + R"(
        var b = box(_root, "b", 1, 0, 0, 40, 40);
        var P = function() {};
        P.prototype = new MovieClip();
        P.prototype.onPress = function() { trace("class press " + this._name); };
        b.__proto__ = P.prototype;
    )");
    play(inherited, "m10,10 d u");
    EXPECT_EQ(inherited.traced(), "class press b\n");

    Place p;
    p.depth = 1;
    p.characterId = 2;
    p.name = "placed";
    p.hasMatrix = true;
    p.clipActions.push_back({kClipPress, 0, compileActions("trace('on press ' + this._name);")});
    // One record carries both flags, so its actions answer either kind of release. The input lets
    // go at (90, 90), beyond the 30-pixel shape, which makes it the outside kind.
    p.clipActions.push_back(
        {kClipRelease | kClipReleaseOutside, 0, compileActions("trace('on release');")});
    // A zero byte ends an action list in the SWF format, so it is added to each compiled block
    // before the placement is written.
    for (auto& a : p.clipActions) a.actions.push_back(0);
    // Definitions come before what uses them: the shape is placed inside the sprite, and the
    // sprite is then placed with the handlers.
    ScriptedScene placed(
        "", 100, 100,
        {rectShapeTag(1, 30 * 20, 30 * 20), spriteTag(2, {{placeTag(1, 1)}}), placeTag(p)});
    play(placed, "m10,10 d m90,90 u");
    EXPECT_EQ(placed.traced(), "on press placed\non release\n");
}

TEST(Mouse, AnActiveClipTakesThePointerFromItsChildren) {
    // The parent has a handler, so its child's is never heard; a clip without handlers lets
    // its active child have the pointer.
    ScriptedScene scene(kBox + R"(
        var p = box(_root, "p", 1, 0, 0, 50, 50);
        var c = box(p, "c", 1, 10, 10, 20, 20);
        p.onPress = function() { trace("parent"); };
        c.onPress = function() { trace("child"); };
        var q = box(_root, "q", 2, 60, 0, 30, 30);
        var k = box(q, "k", 1, 0, 0, 10, 10);
        k.onPress = function() { trace("inner"); };
    )");
    // (15, 15) lies in both p and c, and only the parent is heard. (65, 5) is in k, so its handler
    // runs. (85, 25) is in q but outside k, and as q has no handler that click traces nothing.
    play(scene, "m15,15 d u m65,5 d u m85,25 d u");
    EXPECT_EQ(scene.traced(), "parent\ninner\n");
}

TEST(Mouse, AHitAreaTakesThePointerForItsClip) {
    ScriptedScene scene(kBox + R"(
        var b = box(_root, "b", 1, 0, 0, 20, 20);
        var h = box(_root, "h", 2, 60, 60, 20, 20);
        h._visible = false;
        b.hitArea = h;
        b.onPress = function() { trace("press"); };
    )");
    // The first click is on the clip's own drawing and traces nothing, because the hit area
    // replaces the drawing instead of adding to it. The second is on h, which works although it is
    // invisible. One "press" therefore proves both.
    play(scene, "m10,10 d u m70,70 d u");
    EXPECT_EQ(scene.traced(), "press\n");
}

// A 40x40 button "btn" at the origin whose release action traces, with a script after it.
ScriptedScene buttonScene(const std::string& source) {
    ButtonRecord r;
    // The record is used in every state of the button, the hit state included, so the same square
    // is both what shows and what the pointer can hit.
    r.states = 0x0f;
    r.characterId = 1;
    ButtonCondition release;
    release.actions = compileActions("trace('action');");
    release.actions.push_back(0);
    Place p;
    p.depth = 1;
    p.characterId = 10;
    p.name = "btn";
    return ScriptedScene(source, 100, 100,
                         {rectShapeTag(1, 40 * 20, 40 * 20),
                          Tag{34, defineButton2(10, false, {r}, {release})}, placeTag(p)});
}

// A button answers from its own action as well as from script handlers, and on a release the
// action runs before onRelease. Disabling the button silences the action too.
TEST(Mouse, ButtonObjectsHearTheirHandlersAndCanBeDisabled) {
    struct Case {
        const char* script;
        const char* input;
        const char* traced;
    } cases[] = {
        {"", "m10,10 d u", "action\n"},
        {"btn.onPress = function() { trace('press ' + this._name); };"
         "btn.onRelease = function() { trace('release'); };",
         "m10,10 d u", "press btn\naction\nrelease\n"},
        {"btn.enabled = false;", "m10,10 d u", ""},
        // A push button pressed elsewhere is not pressed by the pointer coming over; a menu
        // item is.
        {"btn.onDragOver = function() { trace('dragOver'); };", "m80,80 d m10,10 u", ""},
        {"btn.onDragOver = function() { trace('dragOver'); }; btn.trackAsMenu = true;",
         "m80,80 d m10,10 u", "dragOver\naction\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptedScene scene = buttonScene(c.script);
        play(scene, c.input);
        EXPECT_EQ(scene.traced(), c.traced);
    }
}

// The cursor is read after the last input word, so each row checks the final state. Dragging off a
// pressed clip brings the arrow back while the button is still down. useHandCursor is also found
// on MovieClip.prototype, so one assignment there changes clips that do not set their own.
TEST(Mouse, TheCursorIsTheHandOverActiveObjectsThatWantIt) {
    struct Case {
        const char* script;
        const char* input;
        Cursor cursor;
        // The default lets rows whose scripts trace nothing leave the text out; the comparison
        // then demands an empty trace.
        const char* traced = "";
    } cases[] = {
        {"b.onPress = function() {};", "m10,10", Cursor::Hand},
        {"b.onPress = function() {};", "m10,10 d", Cursor::Hand},
        {"b.onPress = function() {};", "m10,10 d m80,80", Cursor::Arrow},
        {"b.onPress = function() {};", "m80,80", Cursor::Arrow},
        {"", "m10,10", Cursor::Arrow},
        {"b.onPress = function() {}; b.useHandCursor = false;", "m10,10", Cursor::Arrow},
        {"b.onPress = function() {}; MovieClip.prototype.useHandCursor = false;", "m10,10",
         Cursor::Arrow},
        {"b.onPress = function() {}; b.enabled = false;", "m10,10", Cursor::Arrow},
        // Each answers whether the cursor was showing before.
        {"trace(Mouse.hide()); trace(Mouse.hide());", "m80,80", Cursor::Hidden, "1\n0\n"},
        {"Mouse.hide(); trace(Mouse.show()); trace(Mouse.show());", "m80,80", Cursor::Arrow,
         "0\n1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptedScene scene(kBox + "var b = box(_root, 'b', 1, 0, 0, 40, 40);" + c.script);
        play(scene, c.input);
        EXPECT_EQ(scene.player().cursor(), c.cursor);
        EXPECT_EQ(scene.traced(), c.traced);
    }
    // Unlike a clip, a button shows the hand with no script handler at all, until useHandCursor
    // turns it off.
    ScriptedScene button = buttonScene("");
    play(button, "m10,10");
    EXPECT_EQ(button.player().cursor(), Cursor::Hand);
    ScriptedScene plain = buttonScene("btn.useHandCursor = false;");
    play(plain, "m10,10");
    EXPECT_EQ(plain.player().cursor(), Cursor::Arrow);
}

TEST(Mouse, MouseEventsReachEveryClipWhereverThePointerIsThenTheListeners) {
    Place p;
    p.depth = 1;
    p.characterId = 2;
    p.name = "placed";
    // Each event gets a record with its own compiled script, so the trace tells which one fired.
    for (const auto& [event, word] :
         {std::pair{kClipMouseDown, "down"}, std::pair{kClipMouseUp, "up"},
          std::pair{kClipMouseMove, "move"}}) {
        p.clipActions.push_back(
            {event, 0, compileActions(std::string("trace('clip event ") + word + "');")});
        p.clipActions.back().actions.push_back(0);
    }
    ScriptedScene scene(kBox + R"(
        var a = box(_root, "a", 1, 0, 0, 10, 10);
        var inner = box(a, "inner", 1, 0, 0, 5, 5);
        var b = box(_root, "b", 2, 50, 50, 10, 10);
        a.onMouseDown = function() { trace("a down"); };
        inner.onMouseDown = function() { trace("inner down"); };
        b.onMouseDown = function() { trace("b down"); };
        b.onMouseUp = function() { trace("b up"); };
        var l = {};
        l.onMouseDown = function() { trace("listener down"); };
        l.onMouseUp = function() { trace("listener up"); Mouse.removeListener(l); };
        l.onMouseMove = function() { trace("listener move " + _root._xmouse); };
        Mouse.addListener(l);
    )",
                        200, 200, {spriteTag(2, {{}}), placeTag(p)});
    // The pointer stays at (150, 150), away from the boxes, yet their handlers are heard. The
    // second move goes to the same place and traces nothing. The listener removes itself while
    // handling the release, so the last press reaches the clips but no longer the listener.
    play(scene, "m150,150 m150,150 d u d");
    EXPECT_EQ(scene.traced(),
              "clip event move\nlistener move 150\n"
              "clip event down\na down\ninner down\nb down\nlistener down\n"
              "clip event up\nb up\nlistener up\n"
              "clip event down\na down\ninner down\nb down\n");
}

TEST(Mouse, TheWheelReachesListenersAndClipsWithTheTargetUnderThePointer) {
    ScriptedScene scene(kBox + R"(
        var a = box(_root, "a", 1, 0, 0, 40, 40);
        box(a, "inner", 1, 10, 10, 10, 10);
        var l = {};
        l.onMouseWheel = function(delta, target) { trace("listener " + delta + " " + target); };
        Mouse.addListener(l);
        a.onMouseWheel = function(delta, target) { trace("a " + delta + " " + target); };
        var c = box(_root, "c", 2, 100, 100, 10, 10);
        c.onMouseWheel = function(delta) { trace("c " + delta); };
        Mouse.addListener(c);
    )",
                        200, 200);
    // The target is the innermost clip under the pointer: inner covers 10 to 20, so (15, 15) names
    // it, (5, 5) names a, and (150, 150) is over nothing and gives undefined. c is both a clip
    // with a handler and a listener, but hears each turn once, after the listener added before it.
    play(scene, "m15,15 w3 m5,5 w-1 m150,150 w2");
    EXPECT_EQ(scene.traced(),
              "a 3 _level0.a.inner\nlistener 3 _level0.a.inner\nc 3\n"
              "a -1 _level0.a\nlistener -1 _level0.a\nc -1\n"
              "a 2 undefined\nlistener 2 undefined\nc 2\n");
}

// The stage point is taken back through each parent in turn. At (70, 60), p gives (70 - 50) / 2 =
// 10 and (60 - 50) / 0.5 = 20. For c, taking off its place (5, 0) leaves (5, 20), and undoing the
// quarter turn gives (20, -5).
TEST(Mouse, XMouseAndYMouseAreInEachClipsOwnCoordinates) {
    ScriptedScene scene(kBox + R"(
        var p = box(_root, "p", 1, 50, 50, 10, 10);
        p._xscale = 200;
        p._yscale = 50;
        var c = box(p, "c", 1, 5, 0, 10, 10);
        c._rotation = 90;
        function where() {
            trace(_root._xmouse + "," + _root._ymouse + " " + p._xmouse + "," + p._ymouse + " " +
                  c._xmouse + "," + c._ymouse);
        }
        var l = {};
        l.onMouseMove = where;
        Mouse.addListener(l);
        where();
    )",
                        200, 200);
    play(scene, "m70,60 l");
    // Leaving the stage adds no line to the trace, and the next move is heard as usual.
    scene.player().pointerMove(71 * kPx, 62 * kPx);
    // Before any pointer, at (70, 60), and at (71, 62) with the pointer gone and back.
    EXPECT_EQ(scene.traced(), "0,0 -25,-100 -100,30\n70,60 10,20 20,-5\n71,62 10.5,24 24,-5.5\n");
}

// The script runs once d and its move listener exist, so a case can add to l, replace its handler
// or trace at once.
struct DragCase {
    const char* name;
    const char* script;
    const char* input;
    const char* traced;
};

TEST(Mouse, ADraggedClipFollowsThePointer) {
    // "d" is a 20x20 clip at (10, 10); each pointer move traces where it is after the drag.
    const std::string scene = kBox + R"(
        var d = box(_root, "d", 1, 10, 10, 20, 20);
        var l = {};
        l.onMouseMove = function() { trace(d._x + "," + d._y); };
        Mouse.addListener(l);
    )";
    // The pointer starts at (0, 0), so a plain startDrag holds d at an offset of (10, 10) and a
    // move to (50, 60) puts it at (60, 70); locking drops the offset. Bounds clamp each axis by
    // itself, and swapped corners mean the same box. In the scaled parent the position is in the
    // parent's units: (120 - 100) / 2 = 10 and 40 / 2 = 20.
    const DragCase cases[] = {
        {"keeps its offset", "startDrag(d);", "m50,60 m52,61", "60,70\n62,71\n"},
        {"locked to its centre", "startDrag(d, true);", "m50,60", "50,60\n"},
        {"snaps to the pointer at once", "startDrag(d, true); trace(d._x + ',' + d._y);", "",
         "0,0\n"},
        {"method", "d.startDrag(true);", "m50,60", "50,60\n"},
        {"bounded", "d.startDrag(true, 0, 0, 40, 30);", "m50,60 m-5,20", "40,30\n0,20\n"},
        {"bounds either way round", "startDrag(d, true, 40, 30, 0, 0);", "m50,60", "40,30\n"},
        {"stopped", "startDrag(d, true); l.onMouseUp = function() { stopDrag(); };",
         "m50,60 d u m70,70", "50,60\n50,60\n"},
        {"method stops any drag", "startDrag(d); _root.stopDrag();", "m50,60", "10,10\n"},
        {"a new drag ends the last",
         "box(_root, 'e', 2, 0, 0, 5, 5); startDrag(d); e.startDrag(true);", "m50,60", "10,10\n"},
        {"in a scaled parent",
         "var q = box(_root, 'q', 3, 100, 0, 10, 10); q._xscale = 200; q._yscale = 200;"
         "var e = box(q, 'e', 1, 0, 0, 5, 5); e.startDrag(true);"
         "l.onMouseMove = function() { trace(e._x + ',' + e._y); };",
         "m120,40", "10,20\n"},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedScene s(scene + c.script, 200, 200);
        play(s, c.input);
        EXPECT_EQ(s.traced(), c.traced);
    }
}

// The handler throws the clip back to 0 on each frame. No pointer move comes between the two
// ticks, so the second 50 can only come from the drag being applied again before the handler runs.
TEST(Mouse, TheDragFollowsThePointerBeforeTheFramesScripts) {
    ScriptedScene scene(kBox + R"(
        var d = box(_root, "d", 1, 10, 10, 20, 20);
        d.startDrag(true);
        d.onEnterFrame = function() { trace(this._x); this._x = 0; };
    )",
                        200, 200);
    play(scene, "m50,50 t t");
    EXPECT_EQ(scene.traced(), "50\n50\n");
}

TEST(Mouse, TheDropTargetIsThePathOfTheTopmostClipUnderTheDraggedOne) {
    ScriptedScene scene(kBox + R"(
        var t = box(_root, "t", 1, 100, 100, 40, 40);
        box(t, "inner", 1, 0, 0, 10, 10);
        var other = box(_root, "other", 2, 0, 100, 20, 20);
        var d = box(_root, "d", 5, 0, 0, 20, 20);
        d.startDrag(true);
        var l = {};
        l.onMouseMove = function() { trace("[" + d._droptarget + "] [" + other._droptarget + "]"); };
        l.onMouseUp = function() { stopDrag(); trace("dropped on " + d._droptarget); };
        Mouse.addListener(l);
    )",
                        200, 200);
    // The dragged clip lies under the pointer too, but is passed over in the search. (105, 105) is
    // in inner, (130, 130) in t alone, (190, 190) in nothing, which gives an empty string, and
    // (10, 110) in other. A clip that was not dragged keeps an empty path, and the last path is
    // still readable after stopDrag.
    play(scene, "m105,105 m130,130 m190,190 m10,110 d u");
    EXPECT_EQ(scene.traced(), "[/t/inner] []\n[/t] []\n[] []\n[/other] []\ndropped on /other\n");
}

TEST(Mouse, HostileMoviesEndCleanly) {
    // Thousands of overlapping clips with handlers: only the topmost hears the press.
    ScriptedScene many(kBox + R"(
        for (var i = 0; i < 2000; i++) {
            var c = box(_root, "c" + i, i, 0, 0, 50, 50);
            c.onPress = function() { trace("press " + this._name); };
            c.onMouseDown = function() { _root.downs++; };
        }
        _root.downs = 0;
        var l = {};
        l.onMouseUp = function() { trace(_root.downs); };
        Mouse.addListener(l);
    )");
    // The count shows the difference between the two kinds of event: all 2000 clips hear
    // onMouseDown, while onPress goes to c1999 alone, which has the highest depth.
    play(many, "m10,10 d u");
    EXPECT_EQ(many.traced(), "press c1999\n2000\n");

    // A handler that removes the clip being clicked: its release goes nowhere.
    ScriptedScene removed(kBox + R"(
        var b = box(_root, "b", 1, 0, 0, 40, 40);
        b.onPress = function() { this.removeMovieClip(); trace("removed"); };
        b.onRelease = function() { trace("never"); };
        b.onReleaseOutside = b.onRelease;
    )");
    // A move, a release and a tick follow the removal, so each gets a chance to use the clip that
    // is gone. Both release handlers trace the same word, so either one firing would show.
    play(removed, "m10,10 d m11,11 u t");
    EXPECT_EQ(removed.traced(), "removed\n");
    // The player must also have let go of the removed clip, or it would keep a target that is no
    // longer on the stage.
    EXPECT_EQ(removed.player().pointerTarget(), nullptr);
    EXPECT_EQ(removed.player().cursor(), Cursor::Arrow);

    // A drag of a clip removed mid-drag ends; a new clip of the same name is not dragged.
    ScriptedScene dragged(kBox + R"(
        var first = box(_root, "d", 1, 0, 0, 20, 20);
        first.startDrag(true);
        var l = {};
        l.onMouseDown = function() {
            first.removeMovieClip();
            box(_root, "d", 1, 5, 5, 20, 20);
        };
        l.onMouseUp = function() {
            trace(first._x + " " + _root.d._x + " [" + first._droptarget + "]");
        };
        Mouse.addListener(l);
    )");
    // The press swaps the clips, then a move and a tick each give the drag a chance to act. The
    // new clip still being at x 5 shows that the drag was bound to the old clip and not to its
    // name; properties of the removed one read as undefined.
    play(dragged, "m30,30 d m60,60 t u");
    EXPECT_EQ(dragged.traced(), "undefined 5 [undefined]\n");
    EXPECT_EQ(dragged.player().dragTarget(), nullptr);
}

}  // namespace
}  // namespace swf::testing
