// Conformance of scripts that steer clips, played by the real player: frame scripts and their
// order, clip properties, paths, script-made clips, depths, events and the frame phases.

#include <gtest/gtest.h>

#include "as_compiler.h"
#include "clip_fixture.h"
#include "swf/player/movie_clip.h"

namespace swf::testing {

namespace {

constexpr std::uint32_t kLoad = 1u << 0, kEnterFrame = 1u << 1, kUnload = 1u << 2;

// A 40x20 pixel red box (id 1) and a sprite (id 2) holding it, with a frame script on each of
// its two frames.
std::vector<Tag> boxAndSprite(const std::string& frame1 = "", const std::string& frame2 = "") {
    std::vector<std::vector<Tag>> frames = {{placeTag(1, 1)}, {}};
    if (!frame1.empty()) frames[0].push_back(scriptTag(frame1));
    if (!frame2.empty()) frames[1].push_back(scriptTag(frame2));
    return {rectShapeTag(1, 800, 400, Color{255, 0, 0}), spriteTag(2, frames)};
}

std::vector<Tag> with(std::vector<Tag> a, const std::vector<Tag>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Clips, FrameScriptsRunOncePerFrameEnteredAndStopHolds) {
    ClipRig rig(clipMovie(7, {{scriptTag("push \"one\"\ntrace")},
                              {scriptTag("push \"two\"\ntrace")},
                              {scriptTag("push \"three\"\ntrace\nstop")}}));
    EXPECT_EQ(rig.advance(20), "one\ntwo\nthree");
    EXPECT_EQ(rig.player().currentFrame(), 3);
}

TEST(Clips, StopOnTheFirstFrameStaysThere) {
    ClipRig rig(clipMovie(
        6, {{scriptTag("stop\npush \"start\"\ntrace")}, {scriptTag("push \"never\"\ntrace")}}));
    EXPECT_EQ(rig.advance(20), "start");
    EXPECT_EQ(rig.player().currentFrame(), 1);
}

TEST(Clips, GotoByLabelAndNumber) {
    ClipRig rig(clipMovie(7, {{scriptTag(R"(
                                  push "_currentframe"
                                  getVariable
                                  trace
                                  gotoLabel "end"
                                  play
                              )")},
                              {scriptTag("push \"skipped\"\ntrace")},
                              {labelTag("end"), scriptTag(R"(
                                  push "at "
                                  push "_currentframe"
                                  getVariable
                                  add2
                                  trace
                                  push 2
                                  gotoFrame2 stop
                              )")},
                              {}}));
    EXPECT_EQ(rig.advance(3), "1\nat 3\nskipped");
    EXPECT_EQ(rig.player().currentFrame(), 2);
    EXPECT_FALSE(rig.player().isPlaying());
}

TEST(Clips, PropertiesOfANamedInstance) {
    ClipRig rig(clipMovie(7, {with(boxAndSprite(), {namedPlace(1, 2, "box", 10, 20), scriptTag(R"(
                push "box"
                getVariable
                typeof
                trace
                push "box"
                getVariable
                trace
                push "box"
                getVariable
                push "_target"
                getMember
                trace
                push "box"
                getVariable
                push "_x"
                getMember
                push "box"
                getVariable
                push "_y"
                getMember
                add2
                trace
                push "box"
                getVariable
                push "_width"
                getMember
                trace
                push "box"
                getVariable
                push "_xscale", 200
                setMember
                push "box"
                getVariable
                push "_rotation", 90
                setMember
                push "box"
                getVariable
                push "_width"
                getMember
                trace
                push "box"
                getVariable
                push "_height"
                getMember
                trace
                push "box"
                getVariable
                push "_alpha", 50
                setMember
                push "box"
                getVariable
                push "_alpha"
                getMember
                trace
                push "box"
                getVariable
                push "_totalframes"
                getMember
                trace
            )")})}));
    EXPECT_EQ(rig.traced(), "movieclip\n_level0.box\n/box\n30\n40\n20\n80\n50\n2");
    const DisplayObject* box = rig.player().displayList().at(1);
    ASSERT_NE(box, nullptr);
    EXPECT_DOUBLE_EQ(box->xScale(), 2.0);
    EXPECT_DOUBLE_EQ(box->rotation(), 90.0);
    EXPECT_DOUBLE_EQ(box->alpha(), 0.5);
}

TEST(Clips, GetPropertyAndSetPropertyByIndex) {
    ClipRig rig(clipMovie(4, {with(boxAndSprite(), {namedPlace(1, 2, "box", 5, 0), scriptTag(R"(
                                  push "/box", 0, 25
                                  setProperty
                                  push "/box", 0
                                  getProperty
                                  trace
                                  push "box", 13
                                  getProperty
                                  trace
                                  push "", 4
                                  getProperty
                                  trace
                              )")})}));
    EXPECT_EQ(rig.traced(), "25\nbox\n1");
    EXPECT_EQ(rig.player().displayList().at(1)->x(), 500);
}

TEST(Clips, TimelineVariablesAndPaths) {
    // The sprite's frame script reads a variable its parent set on it, and reaches back up.
    ClipRig rig(clipMovie(6, {with(boxAndSprite(R"(
                     push "inside: "
                     push "v"
                     getVariable
                     add2
                     push " "
                     add2
                     push "_parent"
                     getVariable
                     push "rootVar"
                     getMember
                     add2
                     push " "
                     add2
                     push "_root"
                     getVariable
                     push "rootVar"
                     getMember
                     add2
                     trace
                     stop
                 )"),
                                   {namedPlace(1, 2, "box"), scriptTag(R"(
                     push "rootVar", "R"
                     setVariable
                     push "box"
                     getVariable
                     push "v", "V"
                     setMember
                     push "/box:v"
                     getVariable
                     trace
                     push "_level0.box.v"
                     getVariable
                     trace
                     push "/box:w", "W"
                     setVariable
                     push "box"
                     getVariable
                     push "w"
                     getMember
                     trace
                     settarget "box"
                     push "tell: "
                     push "_name"
                     getVariable
                     add2
                     trace
                     settarget ""
                     push "_name"
                     getVariable
                     push "<"
                     stackswap
                     add2
                     trace
                     stop
                 )")})}));
    EXPECT_EQ(rig.traced(), "V\nV\nW\ntell: box\n<\ninside: V R R");
}

TEST(Clips, AttachMovieWithARegisteredClass) {
    const std::string setup = R"(
        function Ball() {
          push "this"
          getVariable
          push "made", "ctor saw "
          push "this"
          getVariable
          push "speed"
          getMember
          add2
          setMember
        }
        push "Ball"
        getVariable
        push "MovieClip"
        getVariable
        extends
        push "Ball"
        getVariable
        push "prototype"
        getMember
        push "onLoad"
        function () {
          push "onLoad of "
          push "this"
          getVariable
          push "_name"
          getMember
          add2
          trace
        }
        setMember
        push "Ball"
        getVariable
        push "ball", 2, "Object"
        getVariable
        push "registerClass"
        callMethod
        pop
        push "init"
        push "speed", 3, 1
        initobject
        setVariable
        push "init"
        getVariable
        push 5, "b1", "ball", 4, "_root"
        getVariable
        push "attachMovie"
        callMethod
        storeRegister 1
        pop
        push r:1
        push "made"
        getMember
        trace
        push r:1
        push "Ball"
        getVariable
        instanceOf
        trace
        push 0, r:1
        push "getDepth"
        callMethod
        trace
        push 0, "_root"
        getVariable
        push "getNextHighestDepth"
        callMethod
        trace
        push 5, 1, "_root"
        getVariable
        push "getInstanceAtDepth"
        callMethod
        push r:1
        strictequals
        trace
        push "after attach"
        trace
        stop
    )";
    ClipRig rig(clipMovie(7, {with(boxAndSprite(), {exportTag(2, "ball"), scriptTag(setup)})}));
    EXPECT_EQ(rig.traced(), "ctor saw 3\ntrue\n5\n6\ntrue\nafter attach\nonLoad of b1");
    const DisplayObject* made = rig.player().displayList().at(5 + kScriptDepthOffset);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "b1");
    EXPECT_FALSE(made->placedByTimeline());
}

TEST(Clips, DuplicateRemoveAndSwapDepths) {
    ClipRig rig(clipMovie(7, {with(boxAndSprite(), {namedPlace(1, 2, "box"), scriptTag(R"(
        push 10, "copy", 2, "box"
        getVariable
        push "duplicateMovieClip"
        callMethod
        pop
        push 20, "empty", 2, "_root"
        getVariable
        push "createEmptyMovieClip"
        callMethod
        pop
        push "copy"
        getVariable
        typeof
        trace
        push 20, 1, "copy"
        getVariable
        push "swapDepths"
        callMethod
        pop
        push 0, "copy"
        getVariable
        push "getDepth"
        callMethod
        trace
        push 0, "empty"
        getVariable
        push "getDepth"
        callMethod
        trace
        push 0, "empty"
        getVariable
        push "removeMovieClip"
        callMethod
        pop
        push "empty"
        getVariable
        typeof
        trace
        push 0, "box"
        getVariable
        push "removeMovieClip"
        callMethod
        pop
        push "box"
        getVariable
        typeof
        trace
        stop
    )")})}));
    EXPECT_EQ(rig.traced(), "movieclip\n20\n10\nundefined\nmovieclip");
    EXPECT_EQ(rig.player().displayList().at(20 + kScriptDepthOffset)->name, "copy");
    // A timeline instance is not the script's to remove.
    EXPECT_NE(rig.player().displayList().at(1), nullptr);
}

TEST(Clips, EnterFrameLoadAndUnloadHandlers) {
    // A sprite with onClipEvent(load/enterFrame/unload) on frame 1 of the root, removed on
    // frame 4; an onEnterFrame set by script on the root.
    const auto events = std::vector<std::pair<std::uint32_t, std::string>>{
        {kLoad, "push \"load\"\ntrace"},
        {kEnterFrame, "push \"ef \"\npush \"_name\"\ngetVariable\nadd2\ntrace"},
        {kUnload, "push \"unload\"\ntrace"}};
    ClipRig rig(clipMovie(
        7, {with(boxAndSprite("stop"), {namedPlace(1, 2, "box", 0, 0, events), scriptTag(R"(
                                  push "_root"
                                  getVariable
                                  push "onEnterFrame"
                                  function () {
                                    push "root tick"
                                    trace
                                  }
                                  setMember
                              )")}),
            {},
            {removeTag(1)},
            {scriptTag("stop")}}));
    rig.advance(5);
    EXPECT_EQ(rig.traced(),
              "load\nroot tick\nef box\nroot tick\nunload\nroot tick\nroot tick\nroot tick");
}

TEST(Clips, InitActionRunsOnceBeforeFrameScripts) {
    ClipRig rig(clipMovie(7, {with(boxAndSprite("push \"sprite frame\"\ntrace\nstop"),
                                   {initActionTag(2, "push \"init\"\ntrace"), namedPlace(1, 2, "a"),
                                    scriptTag("push \"root frame\"\ntrace")}),
                              {namedPlace(2, 2, "b")},
                              {scriptTag("gotoFrame 0\nplay")}}));
    rig.advance(3);
    EXPECT_EQ(rig.traced(),
              "init\nroot frame\nsprite frame\nsprite frame\nroot frame\nsprite frame");
}

TEST(Clips, IntervalsRunOnTheMovieClock) {
    ClipRig rig(clipMovie(7, {{scriptTag(R"(
        push "n", 0
        setVariable
        push 100
        function () {
          push "n", "n"
          getVariable
          increment
          setVariable
          push "tick "
          push "n"
          getVariable
          add2
          trace
          push "n"
          getVariable
          push 3
          less2
          if more
          push "id"
          getVariable
          push 1, "clearInterval"
          callFunction
          pop
          more:
        }
        push 2, "setInterval"
        callFunction
        storeRegister 0
        pop
        push "id", r:0
        setVariable
        stop
    )")}}));
    // 20 frames a second: an interval of 100 ms fires every other tick, three times.
    rig.advance(20);
    EXPECT_EQ(rig.traced(), "tick 1\ntick 2\ntick 3");
    EXPECT_FALSE(rig.engine().wantsTicks());
}

TEST(Clips, RemovedClipsAnswerUndefined) {
    ClipRig rig(clipMovie(7, {with(boxAndSprite(), {scriptTag(R"(
                                  push 5, "e", 2, "_root"
                                  getVariable
                                  push "createEmptyMovieClip"
                                  callMethod
                                  storeRegister 1
                                  pop
                                  push 0, r:1
                                  push "removeMovieClip"
                                  callMethod
                                  pop
                                  push r:1
                                  push "_x"
                                  getMember
                                  trace
                                  push r:1
                                  push "_name"
                                  getMember
                                  trace
                                  push r:1, "_x", 5
                                  setMember
                                  push r:1
                                  tostring
                                  trace
                                  stop
                              )")})}));
    EXPECT_EQ(rig.traced(), "undefined\nundefined\n");
}

// A level with no movie and a slash path to no clip read as any unknown name does.
TEST(Clips, LevelsAndPathsToNoClipAreUndefined) {
    ClipRig rig(clipMovie(6, {{scriptTag(R"(
        push "/nothing"
        getVariable
        trace
        push "/nothing/deeper"
        getVariable
        typeof
        trace
        push "_level0"
        getVariable
        push "_root"
        getVariable
        strictequals
        trace
        push "_level3"
        getVariable
        typeof
        trace
        push "_level3.v"
        getVariable
        typeof
        trace
        stop
    )")}}));
    EXPECT_EQ(rig.advance(1), "undefined\nundefined\ntrue\nundefined\nundefined");
}

// Games lay themselves out by Stage.width and Stage.height: the movie's size in pixels, which
// scripts cannot change.
TEST(Clips, StageIsTheMoviesSize) {
    ClipRig rig(clipMovie(6, {{scriptTag(R"(
        push "Stage"
        getVariable
        push "width", 5
        setMember
        push "Stage"
        getVariable
        push "width"
        getMember
        push "x"
        add2
        push "Stage"
        getVariable
        push "height"
        getMember
        add2
        trace
        push "Stage"
        getVariable
        push "scaleMode"
        getMember
        trace
        push "l"
        push 0
        initobject
        setVariable
        push "l"
        getVariable
        push 1, "Stage"
        getVariable
        push "addListener"
        callMethod
        trace
        stop
    )")}}));
    EXPECT_EQ(rig.advance(1), "200x200\nshowAll\ntrue");
}

// The SWF 4 clip actions as Flash 4 and 5 compilers wrote them: duplicateMovieClip and
// removeMovieClip by path (the compiler adds 16384 to the depth), call of another frame's
// actions, ifFrameLoaded, and getURL with its method.
TEST(Clips, Swf4ClipActions) {
    ClipRig rig(clipMovie(4, {with(boxAndSprite(), {namedPlace(1, 2, "box", 10, 0), scriptTag(R"(
                                  push "/box", "copy", 3
                                  push 16384
                                  add
                                  clonesprite
                                  push "/copy", 0
                                  getProperty
                                  trace
                                  push "/copy"
                                  removesprite
                                  push "/copy", 13
                                  getProperty
                                  trace
                                  push "/box"
                                  removesprite
                                  push "/box", 13
                                  getProperty
                                  trace
                                  push "2"
                                  call
                                  push 2
                                  waitForFrame2 missing
                                  push "frame 2 is loaded"
                                  trace
                                  push 9
                                  waitForFrame2 missing
                                  push "never"
                                  trace
                                  missing:
                                  push "http://example.org/", "_blank"
                                  getURL2 2
                                  stop
                              )")}),
                              {scriptTag("push \"called\"\ntrace")}}));
    EXPECT_EQ(rig.advance(3), "10\nundefined\nbox\ncalled\nframe 2 is loaded");
    EXPECT_EQ(rig.player().currentFrame(), 1);
    ASSERT_EQ(rig.host().commands.size(), 1u);
    EXPECT_EQ(rig.host().commands[0], "url http://example.org/|_blank|2");
}

// "FSCommand:" addresses are commands to the host by any road a movie takes to getURL: the
// GetURL action, GetURL2 with a computed address, and the clip's method.
TEST(Clips, AnFsCommandAddressIsACommandHoweverGetUrlIsCalled) {
    struct Case {
        const char* name;
        std::string assembly;
        const char* sent;
    };
    const Case cases[] = {
        {"action", "getURL \"FSCommand:quit\", \"\"", "quit|"},
        {"computed", "push \"FSCommand:\", \"fullscreen\"\nstringAdd\npush \"true\"\ngetURL2 0",
         "fullscreen|true"},
        {"method", compileScript("_root.getURL('fscommand:showmenu', 'false');"), "showmenu|false"},
        {"method on a clip",
         compileScript("createEmptyMovieClip('c', 1); c.getURL('FSCOMMAND:trapallkeys', 'true');"),
         "trapallkeys|true"},
        {"an address stays one", compileScript("_root.getURL('http://example.org/', '_blank');"),
         "url http://example.org/|_blank|0"},
    };
    for (const Case& c : cases) {
        ClipRig rig(clipMovie(8, {{scriptTag(c.assembly + "\nstop")}}));
        rig.advance(1);
        EXPECT_EQ(rig.host().commands, std::vector<std::string>{c.sent}) << c.name;
    }
}

}  // namespace

}  // namespace swf::testing
