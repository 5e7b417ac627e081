// What a movie asks of its window through the movie control: fscommand acts on the movie
// window and its view, exec never runs anything, and loadMovieNum plays a movie beside it.

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include "avm1_assembler.h"
#include "control_fixture.h"
#include "swf/player/player.h"
#include "timeline_tags.h"

namespace control::testing {
namespace {

using namespace std::chrono_literals;

// One frame per script, each run when its frame is shown, then stop.
swf::testing::Bytes commandsMovie(const std::vector<std::string>& frames) {
    swf::testing::MovieBuilder m;
    // At 10 frames a second a frame lasts 100 ms, so each advance of 100ms in the tests below
    // brings on the next script.
    m.frameRate(10);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        std::string source = frames[i];
        // Only the last frame stops: the earlier ones must play on, and the movie must not loop
        // back and run its first script again.
        if (i + 1 == frames.size()) source += "\nstop";
        swf::testing::Bytes actions = swf::testing::assemble(source);
        // The zero byte marks the end of the tag's action list.
        actions.push_back(0);
        swf::testing::addFrame(m, {{swf::testing::kDoAction, actions}});
    }
    return m.build();
}

class FlashControlCommands : public ControlTest {};

TEST_F(FlashControlCommands, FsCommandsActOnTheMovieWindowAndItsView) {
    QMdiArea area;
    area.resize(800, 600);
    auto* control = new FlashControl;
    // The subwindow becomes the control's parent and deletes it, hence the plain new above. The
    // QPointer turns null if the window itself is deleted on closing.
    QPointer<QMdiSubWindow> window = area.addSubWindow(control);
    area.show();
    window->show();
    useTestClock(*control);
    control->put(DispId::Movie,
                 write("commands.swf", commandsMovie({
                                           "getUrl \"FSCommand:allowscale\", \"false\"\n"
                                           "getUrl \"FSCommand:trapallkeys\", \"true\"\n"
                                           "getUrl \"FSCommand:exec\", \"/bin/touch\"",
                                           "getUrl \"FSCommand:allowscale\", \"true\"",
                                           "getUrl \"FSCommand:quit\", \"\"",
                                       })));
    // No advance is needed before this check: putting the movie has already run the first frame's
    // script.
    EXPECT_EQ(control->settings().scaleMode, 3) << "allowscale false: one stage pixel a pixel";
    QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_O, Qt::ControlModifier);
    // Qt events start out accepted, so without this the check below would pass even if the control
    // left the shortcut alone.
    shortcut.ignore();
    QApplication::sendEvent(control, &shortcut);
    EXPECT_TRUE(shortcut.isAccepted()) << "trapallkeys keeps menu shortcuts in the movie";

    advance(*control, 100ms);
    EXPECT_EQ(control->settings().scaleMode, 0);
    EXPECT_TRUE(window->isVisible());
    advance(*control, 100ms);
    EXPECT_TRUE(window->isVisible()) << "the window closes after the script has ended";
    // Gives the event loop time to carry out the close. Afterwards the window may be deleted or
    // just hidden, and the check takes either.
    QTest::qWait(20);
    EXPECT_TRUE(!window || !window->isVisible()) << "quit closes the movie window";
}

TEST_F(FlashControlCommands, LoadMovieNumPlaysAMovieBesideTheFirst) {
    // Written first, so that it exists when the opening script of main.swf asks for it.
    write("level.swf", stillMovie());
    FlashControl control;
    useTestClock(control);
    control.put(DispId::Movie, write("main.swf", commandsMovie({
                                                     "push \"level.swf\", \"_level1\"\n"
                                                     "getUrl2 0",
                                                 })));
    ASSERT_NE(control.player(), nullptr);
    // Each round lets real events run for 5 ms and then moves the movie's own clock on a frame.
    // After 100 rounds without a level 1 the loop gives up and the assertion below reports it.
    for (int i = 0; i < 100 && !control.player()->level(1); ++i) {
        QTest::qWait(5);
        advance(control, 100ms);
    }
    ASSERT_NE(control.player()->level(1), nullptr);
    EXPECT_FALSE(control.player()->level(1)->children()->empty());
}

}  // namespace
}  // namespace control::testing
