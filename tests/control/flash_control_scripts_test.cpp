// Scripts in the movie control: they run as the movie plays, a script that runs too long is
// stopped with a notice over the movie while the movie goes on, a movie that needs
// ActionScript 3 shows its timeline and says so, and trace() lines reach the trace stream.

#include "avm1_assembler.h"
#include "control/flash_control.h"
#include "control_fixture.h"
#include "swf/player/player.h"
#include "swf/script/script_engine.h"
#include "timeline_tags.h"

#include <QImage>

#include <cstdio>

namespace {

using control::DispId;
using control::FlashControl;
using namespace swf::testing;
using namespace std::chrono_literals;

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

Tag script(const std::string& source) {
    return actionTag(assemble(source));
}

// The square of the control fixture's movies on a blue stage, with a script on each frame.
Bytes scriptedMovie(const std::vector<std::string>& frameScripts, bool actionScript3 = false) {
    MovieBuilder m;
    m.version(8).stage({0, 550 * 20, 0, 400 * 20}).frameRate(24).background(0, 0, 255);
    if (actionScript3) m.tag(kFileAttributes, fileAttributes(true, false));
    addFrame(m, {rectShapeTag(1, 2000, 2000, Color{255, 0, 0}), placeTag(1, 1, 1000, 3000),
                 script(frameScripts.front())});
    for (std::size_t i = 1; i < frameScripts.size(); ++i) addFrame(m, {script(frameScripts[i])});
    return m.build();
}

class FlashControlScripts : public control::testing::ControlTest {};

TEST_F(FlashControlScripts, ALongScriptIsStoppedWithANoticeAndTheMovieGoesOn) {
    FlashControl control;
    swf::script::Settings limits;
    limits.timeLimit = 300ms;
    control.setScriptSettings(limits);
    useTestClock(control);
    control.put(DispId::Movie,
                write("busy.swf", scriptedMovie({"push \"n\", 0\nsetVariable\nloop:\njump loop",
                                                 "push \"n\", 2\nsetVariable\nstop"})));
    ASSERT_NE(control.player(), nullptr);
    EXPECT_EQ(control.scriptNotice(),
              "A script in this movie ran longer than 0.3 seconds and was stopped.");
    const QImage withNotice = control.grab().toImage();
    // The band along the bottom; the movie above it.
    EXPECT_NE(withNotice.pixelColor(275, 395), kBlue);
    EXPECT_EQ(withNotice.pixelColor(10, 10), kBlue);
    EXPECT_EQ(withNotice.pixelColor(60, 160), kRed);
    // The next frame's script runs.
    advance(control, 50ms);
    EXPECT_EQ(control.player()->currentFrame(), 2);
    EXPECT_FALSE(control.player()->isPlaying());
}

TEST_F(FlashControlScripts, ScriptsSteerTheMovieInTheWindow) {
    FlashControl control;
    useTestClock(control);
    // Frame 1 moves the root 100 pixels right and stops.
    control.put(DispId::Movie,
                write("moved.swf", scriptedMovie({"push \"_root\"\ngetVariable\npush \"_x\", "
                                                  "100\nsetMember\nstop",
                                                  "push \"never\"\ntrace"})));
    advance(control, 500ms);
    ASSERT_NE(control.player(), nullptr);
    EXPECT_EQ(control.player()->currentFrame(), 1);
    const QImage image = control.grab().toImage();
    EXPECT_EQ(image.pixelColor(60, 160), kBlue);
    EXPECT_EQ(image.pixelColor(160, 160), kRed);
    EXPECT_TRUE(control.scriptNotice().isEmpty());
}

TEST_F(FlashControlScripts, AMovieForActionScript3ShowsItsTimelineAndSaysSo) {
    FlashControl control;
    control.resize(550, 400);
    control.put(DispId::Movie, write("as3.swf", scriptedMovie({"push \"x\"\ntrace"}, true)));
    ASSERT_NE(control.player(), nullptr);
    EXPECT_EQ(control.scriptNotice().toStdString(), swf::script::kActionScript3Notice);
    const QImage image = control.grab().toImage();
    EXPECT_EQ(image.pixelColor(60, 160), kRed);
    EXPECT_NE(image.pixelColor(275, 395), kBlue);
}

TEST_F(FlashControlScripts, TraceLinesGoToTheTraceStream) {
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    control::MovieScripts::setTraceStream(stream);
    {
        FlashControl control;
        control.resize(550, 400);
        control.put(
            DispId::Movie,
            write("traced.swf", scriptedMovie({"push \"hello from the movie\"\ntrace\nstop"})));
    }
    control::MovieScripts::setTraceStream(nullptr);
    std::rewind(stream);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, stream), nullptr);
    EXPECT_STREQ(line, "hello from the movie\n");
    std::fclose(stream);
}

}  // namespace
