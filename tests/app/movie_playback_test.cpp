// The whole program with the real movie control: movies opened the ways a person opens them play,
// and the menu commands act on the playing movie.

#include "tests/dialogs/dialog_driver.h"

#include "host/runtime.h"
#include "qt_http_test_server.h"
#include "swf/player/player.h"
#include "timeline_tags.h"

#include <QFile>
#include <QTemporaryDir>

namespace apptest {
namespace {

using dialogtest::chooseMenu;

// A 30-frame movie at 30 fps: a square moving across a green stage.
QByteArray movingMovie() {
    using namespace swf::testing;
    MovieBuilder movie;
    movie.frameRate(30).background(0, 160, 0);
    addFrame(movie, {rectShapeTag(1, 2000, 2000, Color{250, 250, 0}), placeTag(1, 1, 0, 0)});
    // The square is at 400 in frame 2 and at 6000 in frame 30, so its position differs in every
    // frame.
    for (int frame = 2; frame <= 30; ++frame) addFrame(movie, {moveTag(1, frame * 200, 0)});
    const Bytes bytes = movie.build();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// Runs the program with the real FlashControl, so the tests can read frames, settings and load
// state from the player inside it.
class RealMovieTest : public AppTest {
  protected:
    // The file object closes when the function returns, which writes out the buffered bytes before
    // the caller uses the name.
    QString writeMovie() {
        QFile file(dir.filePath("moving.swf"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(movingMovie());
        return file.fileName();
    }
    // Looks the control up on each call instead of keeping a pointer, so it follows the movie
    // window that is current at that moment.
    static control::FlashControl& control() {
        auto* c = qobject_cast<control::FlashControl*>(&movie::flash());
        EXPECT_NE(c, nullptr);
        return *c;
    }
    // Waits until the movie in the movie window has moved on by `frames` frames.
    static bool advancesBy(int frames) {
        const swf::Player* player = control().player();
        // There is no player until a movie has been loaded, and that counts as not advancing.
        if (!player) return false;
        const int from = player->currentFrame();
        return QTest::qWaitFor(
            [&] {
                const int now = player->currentFrame();
                // Adding 30 before the remainder handles the jump from the last frame to the
                // first: from frame 28 to frame 3 is (3 - 28 + 30) % 30 = 5 frames. The 30 must
                // match the length of movingMovie, and frames must stay below it.
                return (now - from + 30) % 30 >= frames;
            },
            5000);
    }
    // Opens `entry` through File > Open, typed into the dialog's box.
    void openThroughTheDialog(const QString& entry) {
        // The steps must be set up before the menu command, because the dialog is modal and
        // chooseMenu does not return until it has closed. For the same reason the lambda may hold
        // entry by reference.
        dialogtest::whenShown(people, [&](host::Form& f) {
            dialogtest::waitActive(f);
            auto& dialog = static_cast<dialogs::frmOpen&>(f);
            dialogtest::retype(dialog.Way(), entry);
            dialogtest::click(f, "OKButton");
        });
        chooseMenu("Open");
    }

    QTemporaryDir dir;
};

TEST_F(RealMovieTest, AMovieNamedOnTheCommandLinePlays) {
    startWith(host::commandLineFromArguments({writeMovie()}));
    EXPECT_TRUE(people.messageBoxes.empty());
    // A local file has its player as soon as start-up returns, so there is no wait here, unlike
    // for a web address.
    ASSERT_NE(control().player(), nullptr);
    EXPECT_TRUE(advancesBy(5));
}

TEST_F(RealMovieTest, AMovieOpenedThroughTheDialogPlaysAndTheCommandsDriveIt) {
    startWith("");
    openThroughTheDialog(writeMovie());
    EXPECT_TRUE(people.messageBoxes.empty());
    EXPECT_EQ(movie::player().Caption(), "moving.swf");
    ASSERT_NE(control().player(), nullptr);
    EXPECT_TRUE(advancesBy(5));

    // Stopping first makes the frame numbers below exact: Rewind gives 1, two steps forward give 3
    // and one step back gives 2. A playing movie could move on between a command and its check.
    chooseMenu("cmdStop");
    EXPECT_FALSE(control().player()->isPlaying());
    chooseMenu("Rewind");
    EXPECT_EQ(control().player()->currentFrame(), 1);
    chooseMenu("StepFrw");
    chooseMenu("StepFrw");
    EXPECT_EQ(control().player()->currentFrame(), 3);
    chooseMenu("StepBack");
    EXPECT_EQ(control().player()->currentFrame(), 2);
    chooseMenu("Loop");  // start-up checked it; this turns looping off
    EXPECT_FALSE(control().player()->loops());
    chooseMenu("cmdLowQuality");
    EXPECT_EQ(control().drawQuality(), control::DrawQuality::Low);
    chooseMenu("Zoom100");
    chooseMenu("cmdZoomIn");
    // Zooming in lowers the setting, here from 100 to 80.
    EXPECT_EQ(control().settings().zoom, 80);
    EXPECT_EQ(control().settings().alignMode, 1);
    chooseMenu("Play");
    // Looping is off by now, but the movie starts again from frame 2 of 30, so three more frames
    // fit before the end.
    EXPECT_TRUE(advancesBy(3));
}

TEST_F(RealMovieTest, AWebAddressTypedIntoTheDialogLoadsAndPlays) {
    host::testing::QtHttpTestServer server;
    // The body is sent in pieces of 200 bytes with 10 ms between them, so the movie arrives bit by
    // bit as in a slow download.
    server.serve("/moving.swf", host::testing::HttpRoute()
                                    .withBody(movingMovie())
                                    .inPieces(200, std::chrono::milliseconds(10)));
    startWith("");
    const QString address = server.url("/moving.swf").toString();
    openThroughTheDialog(address);
    EXPECT_TRUE(people.messageBoxes.empty());
    // For an address the title is the whole text, not just the part after the last slash.
    EXPECT_EQ(movie::player().Caption(), address);
    // The dialog closes before the download has finished, so the test waits for Ready before it
    // asks for frames.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return control().loadState() == control::FlashControl::LoadState::Ready; }, 5000));
    EXPECT_TRUE(advancesBy(5));
}

TEST_F(RealMovieTest, AFileThatIsNotAMovieShowsTheErrorBox) {
    QFile file(dir.filePath("notes.swf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain text, no movie");
    file.close();
    startWith(host::commandLineFromArguments({file.fileName()}));
    // The checks below read the first box, so the test must stop here if there is none.
    ASSERT_EQ(people.messageBoxes.size(), 1u);
    EXPECT_TRUE(people.messageBoxes[0].text.contains("notes.swf"));
    EXPECT_TRUE(people.messageBoxes[0].text.contains("not a Flash movie"));
}

}  // namespace
}  // namespace apptest
