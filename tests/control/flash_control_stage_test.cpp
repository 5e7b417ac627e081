// Stage in a real movie control: in noScale mode Stage.width and Stage.height follow the
// control's size and onResize listeners hear each change once; Stage.scaleMode and Stage.align
// set by a script change how the control shows the stage, and the control's own scale mode is
// what scripts read.

#include "as_compiler.h"
#include "control/flash_control.h"
#include "control_fixture.h"
#include "timeline_tags.h"

#include <QImage>

#include <cstdio>
#include <string>

namespace {

using control::DispId;
using control::FlashControl;
using namespace swf::testing;
using namespace std::chrono_literals;

// A 200 x 100 stage with a red square of 20 pixels at its corner; `source` on the first frame.
Bytes stageMovie(const std::string& source) {
    MovieBuilder m;
    m.version(8).stage({0, 200 * 20, 0, 100 * 20}).frameRate(24).background(0, 0, 255);
    addFrame(m, {rectShapeTag(1, 400, 400, Color{255, 0, 0}), placeTag(1, 1, 0, 0),
                 actionTag(compileActions(source))});
    return m.build();
}

class FlashControlStage : public control::testing::ControlTest {
  protected:
    void SetUp() override {
        stream_ = std::tmpfile();
        ASSERT_NE(stream_, nullptr);
        control::MovieScripts::setTraceStream(stream_);
    }
    void TearDown() override {
        control::MovieScripts::setTraceStream(nullptr);
        std::fclose(stream_);
    }
    std::string traced() {
        std::fflush(stream_);
        std::rewind(stream_);
        std::string out;
        char line[128];
        while (std::fgets(line, sizeof line, stream_)) out += line;
        return out;
    }
    std::FILE* stream_ = nullptr;
};

TEST_F(FlashControlStage, NoScaleSizesFollowTheControlAndListenersHearEachChangeOnce) {
    FlashControl control;
    useTestClock(control);
    control.put(
        DispId::Movie,
        write("stage.swf", stageMovie("trace(Stage.width + 'x' + Stage.height);"
                                      "Stage.scaleMode = 'noScale'; Stage.align = 'TL';"
                                      "var l = {}; l.onResize = function() {"
                                      "  trace('resized ' + Stage.width + 'x' + Stage.height); };"
                                      "Stage.addListener(l); stop();")));
    ASSERT_NE(control.player(), nullptr);
    advance(control, 50ms);
    EXPECT_EQ(control.settings().scaleMode, 3);
    EXPECT_EQ(control.settings().alignMode, control::kAlignLeft | control::kAlignTop);
    control.resize(300, 250);
    control.resize(300, 250);  // no change: nothing heard
    control.resize(320, 240);
    advance(control, 50ms);
    EXPECT_EQ(traced(), "200x100\nresized 550x400\nresized 300x250\nresized 320x240\n");
    // One stage pixel to one control pixel, from the top left corner.
    const QImage picture = control.grab().toImage();
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(255, 0, 0));
    EXPECT_EQ(picture.pixelColor(25, 5), QColor(0, 0, 255));
}

TEST_F(FlashControlStage, OtherModesKeepTheMovieSize) {
    FlashControl control;
    useTestClock(control);
    control.put(DispId::Movie,
                write("fit.swf", stageMovie("Stage.scaleMode = 'exactFit';"
                                            "Stage.addListener({onResize: function() {"
                                            "  trace('resized'); }});"
                                            "_root.onEnterFrame = function() {"
                                            "  trace(Stage.scaleMode + ' ' + Stage.width); "
                                            "  delete _root.onEnterFrame; };")));
    ASSERT_NE(control.player(), nullptr);
    control.resize(400, 300);
    advance(control, 50ms);
    EXPECT_EQ(control.settings().scaleMode, 2);
    EXPECT_EQ(traced(), "exactFit 200\n");
    // The stage stretched to the control: the square is twice as wide.
    const QImage picture = control.grab().toImage();
    EXPECT_EQ(picture.pixelColor(35, 5), QColor(255, 0, 0));
    EXPECT_EQ(picture.pixelColor(45, 5), QColor(0, 0, 255));
}

TEST_F(FlashControlStage, TheControlsOwnScaleModeIsWhatScriptsRead) {
    FlashControl control;
    useTestClock(control);
    control.resize(300, 250);
    // Set before the movie: the first frame's scripts, run as the player is made, see it.
    control.put(DispId::ScaleMode, 3);
    control.put(DispId::Movie,
                write("host.swf",
                      stageMovie("function show(what) { trace(what + ' ' + Stage.scaleMode + ' '"
                                 "  + Stage.width + 'x' + Stage.height); }"
                                 "show('start');"
                                 "Stage.addListener({onResize: function() { show('resized'); }});"
                                 "_root.onEnterFrame = function() {"
                                 "  show('frame');"
                                 "  getURL('FSCommand:allowscale', 'false'); show('allowscale');"
                                 "  delete _root.onEnterFrame; };"
                                 "stop();")));
    ASSERT_NE(control.player(), nullptr);
    EXPECT_EQ(traced(), "start noScale 300x250\n");
    control.put(DispId::ScaleMode, 2);
    EXPECT_EQ(traced(), "start noScale 300x250\nresized exactFit 200x100\n");
    control.put(DispId::ScaleMode, 0);  // the size stays: nothing heard
    advance(control, 50ms);
    EXPECT_EQ(traced(),
              "start noScale 300x250\nresized exactFit 200x100\n"
              "frame showAll 200x100\nallowscale noScale 300x250\nresized noScale 300x250\n");
    EXPECT_EQ(control.settings().scaleMode, 3);
    // The view follows: one stage pixel to one control pixel, the stage centred.
    const QImage picture = control.grab().toImage();
    EXPECT_EQ(picture.pixelColor(55, 80), QColor(255, 0, 0));
    EXPECT_EQ(picture.pixelColor(75, 80), QColor(0, 0, 255));
}

// The first frame's scripts see the control's view as it is when the movie starts: a table of
// the control's settings and what frame 1 reads.
struct FirstFrameCase {
    const char* name;
    int scaleMode, alignMode;
    const char* expected;
};

void PrintTo(const FirstFrameCase& c, std::ostream* os) {
    *os << c.name;
}

class FlashControlFirstFrame : public FlashControlStage,
                               public ::testing::WithParamInterface<FirstFrameCase> {};

TEST_P(FlashControlFirstFrame, SeesTheControlsView) {
    FlashControl control;
    useTestClock(control);
    control.resize(320, 180);
    control.put(DispId::ScaleMode, GetParam().scaleMode);
    control.put(DispId::AlignMode, GetParam().alignMode);
    control.put(DispId::Movie,
                write("first.swf",
                      stageMovie("trace(Stage.scaleMode + ' ' + Stage.align + ' ' + Stage.width + "
                                 "'x' + Stage.height); stop();")));
    ASSERT_NE(control.player(), nullptr);
    advance(control, 50ms);
    EXPECT_EQ(traced(), GetParam().expected);
    // What the control shows stays its own: no script asked for another view.
    EXPECT_EQ(control.player()->stageSettings().changes, 0u);
    EXPECT_EQ(control.settings().scaleMode, GetParam().scaleMode);
    EXPECT_EQ(control.settings().alignMode, GetParam().alignMode);
}

const FirstFrameCase kFirstFrameCases[] = {
    {"NoScaleTopLeft", 3, control::kAlignLeft | control::kAlignTop, "noScale LT 320x180\n"},
    {"NoScaleBottomRight", 3, control::kAlignRight | control::kAlignBottom, "noScale RB 320x180\n"},
    {"ExactFitCentred", 2, 0, "exactFit  200x100\n"},
    {"ShowAllLeft", 0, control::kAlignLeft, "showAll L 200x100\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FlashControlFirstFrame, ::testing::ValuesIn(kFirstFrameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlashControlStage, AlignSetOnTheControlIsWhatScriptsReadLater) {
    FlashControl control;
    useTestClock(control);
    control.put(DispId::Movie,
                write("later.swf", stageMovie("_root.onEnterFrame = function() {"
                                              "  trace('[' + Stage.align + ']'); }; stop();")));
    ASSERT_NE(control.player(), nullptr);
    advance(control, 50ms);
    control.put(DispId::AlignMode, control::kAlignTop);
    advance(control, 50ms);
    const std::string out = traced();
    ASSERT_GE(out.size(), 7u);
    EXPECT_EQ(out.substr(0, 3), "[]\n");
    EXPECT_EQ(out.substr(out.size() - 4), "[T]\n");
    EXPECT_EQ(control.settings().alignMode, control::kAlignTop);
}

}  // namespace
