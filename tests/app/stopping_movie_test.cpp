// Movies whose scripts stop them, opened in the real movie window: Play, given before the movie
// came, only sets where the movie starts; a stop in a frame's script wins when that frame is
// first shown.

#include "tests/dialogs/dialog_driver.h"

#include "control/flash_control.h"
#include "host/runtime.h"
#include "movie/player.h"
#include "qt_http_test_server.h"
#include "swf/player/player.h"
#include "timeline_tags.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace apptest {
namespace {

// 30 frames at 30 fps, a square moving across, and a stop on frame `stopFrame`.
QByteArray stoppingMovie(int stopFrame) {
    using namespace swf::testing;
    MovieBuilder movie;
    movie.frameRate(30).background(0, 160, 0);
    for (int frame = 1; frame <= 30; ++frame) {
        std::vector<Tag> tags;
        if (frame == 1)
            tags = {rectShapeTag(1, 2000, 2000, Color{250, 250, 0}), placeTag(1, 1)};
        else
            tags = {moveTag(1, frame * 200, 0)};
        if (frame == stopFrame) tags.push_back(actionTag({0x07}));
        addFrame(movie, tags);
    }
    const Bytes bytes = movie.build();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

struct Case {
    const char* name;
    int stopFrame;
    bool overTheWeb;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class StoppingMovie : public AppTest, public ::testing::WithParamInterface<Case> {};

TEST_P(StoppingMovie, StopsWhereItsScriptSaysAndStaysThere) {
    const Case& c = GetParam();
    QTemporaryDir dir;
    host::testing::QtHttpTestServer server;
    QString entry;
    if (c.overTheWeb) {
        server.serve("/stopping.swf", host::testing::HttpRoute()
                                          .withBody(stoppingMovie(c.stopFrame))
                                          .inPieces(100, std::chrono::milliseconds(5)));
        entry = server.url("/stopping.swf").toString();
    } else {
        QFile file(dir.filePath("stopping.swf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(stoppingMovie(c.stopFrame));
        entry = file.fileName();
    }
    startWith(host::commandLineFromArguments({entry}));
    EXPECT_TRUE(people.messageBoxes.empty());
    auto* control = qobject_cast<control::FlashControl*>(&movie::flash());
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->player() != nullptr; }, 5000));
    const swf::Player& player = *control->player();
    // Every frame shown is noted, so that a movie that played on and came round to its stop
    // again is caught.
    int highest = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout,
                     [&] { highest = std::max(highest, player.currentFrame()); });
    watch.start(0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return player.currentFrame() == c.stopFrame && !player.isPlaying(); }, 5000))
        << "frame " << player.currentFrame();
    // Ten frame intervals later it has not moved on.
    QTest::qWait(330);
    EXPECT_EQ(highest, c.stopFrame);
    EXPECT_EQ(player.currentFrame(), c.stopFrame);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.isAnimating());
    watch.stop();
    // The person's Play still plays it on.
    dialogtest::chooseMenu("Play");
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.currentFrame() > c.stopFrame; }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Movies, StoppingMovie,
                         ::testing::Values(Case{"OnTheFirstFrame", 1, false},
                                           Case{"OnALaterFrame", 5, false},
                                           Case{"OnTheFirstFrameOverTheWeb", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace apptest
