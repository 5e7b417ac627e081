#include "control/load_progress_painter.h"
#include "control_fixture.h"
#include "fetch_test_support.h"
#include "qt_http_test_server.h"
#include "swf/player/player.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QTimer>

namespace {

using namespace std::chrono_literals;
using control::DispId;
using control::FlashControl;
using host::testing::HttpRoute;
using host::testing::QtHttpTestServer;
using LoadState = FlashControl::LoadState;

// Counts the longest time the event loop went without running a 10 ms heartbeat: a control
// that blocks the window while loading shows up as a long gap.
class Heartbeat {
  public:
    Heartbeat() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longestGap_ = std::max(longestGap_, since_.restart()); });
        since_.start();
        timer_.start();
    }
    qint64 longestGapMs() const { return std::max(longestGap_, since_.elapsed()); }

  private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longestGap_ = 0;
};

class FlashControlWeb : public control::testing::ControlTest {
  protected:
    void SetUp() override {
        control.resize(400, 300);
        control.show();
    }
    bool waitFor(LoadState state, int ms = 10000) {
        return QTest::qWaitFor([&] { return control.loadState() == state; }, ms);
    }
    bool waitForFailure() { return waitFor(LoadState::Failed); }
    QImage picture() { return control.grab().toImage(); }

    QtHttpTestServer server;
    FlashControl control;
};

TEST_F(FlashControlWeb, AMovieLoadsWithProgressShownAndPlays) {
    const QByteArray movie = control::testing::toByteArray(control::testing::movingSquareMovie(40));
    // Ten bytes at a time: the first frame (header, shape and placement) takes several pieces.
    server.serve("/movie.swf", HttpRoute().withBody(movie).inPieces(10, 15ms));
    Heartbeat heartbeat;
    control.put(DispId::Movie, server.url("/movie.swf").toString());
    EXPECT_EQ(control.loadState(), LoadState::Loading) << "loading never blocks the call";

    ASSERT_TRUE(QTest::qWaitFor([&] { return control.bytesReceived() > 0; }, 5000));
    EXPECT_EQ(control.loadState(), LoadState::Loading);
    EXPECT_EQ(control.bytesTotal(), movie.size());
    const QRectF bar = control::loadProgressBarRect(QRectF(control.rect()));
    const QImage image = picture();
    EXPECT_EQ(image.pixel(bar.left() + 1, bar.center().y()), control::kLoadBarFill)
        << "the received part of the bar";
    EXPECT_EQ(image.pixel(bar.right() - 1, bar.center().y()), control::kLoadBarTrack)
        << "the part still to come";
    ASSERT_TRUE(waitFor(LoadState::Ready));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !control.player()->isLoading(); }, 5000));
    EXPECT_EQ(control.player()->framesLoaded(), 40);
    EXPECT_EQ(control.movie()->path, server.url("/movie.swf").toString());
    EXPECT_EQ(control.movie()->background, QColor(0, 0, 255));
    QTest::qWait(200);
    EXPECT_GT(control.player()->currentFrame(), 1) << "the movie plays";
    EXPECT_EQ(picture().pixelColor(2, 2), QColor(0, 0, 255));
    EXPECT_LT(heartbeat.longestGapMs(), 500);
}

TEST_F(FlashControlWeb, PlayingStartsWithTheFirstFramesBeforeTheLastByte) {
    const QByteArray movie = control::testing::toByteArray(control::testing::movingSquareMovie(60));
    server.serve("/slow.swf", HttpRoute().withBody(movie).stallingAfter(movie.size() / 2));
    control.put(DispId::Movie, server.url("/slow.swf").toString());
    ASSERT_TRUE(waitFor(LoadState::Ready));
    ASSERT_TRUE(QTest::qWaitFor([&] { return control.player()->currentFrame() > 3; }, 5000));
    EXPECT_TRUE(control.player()->isLoading()) << "half the movie is still to come";
    const int loaded = control.player()->framesLoaded();
    EXPECT_GT(loaded, 3);
    EXPECT_LT(loaded, 60);

    // At the last frame that arrived the timeline waits, without a timer, for more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return control.player()->currentFrame() == loaded; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(control.player()->currentFrame(), loaded);
    EXPECT_FALSE(control.isTicking());
}

TEST_F(FlashControlWeb, ASlowServerLeavesTheWindowResponsive) {
    const QByteArray movie = control::testing::toByteArray(control::testing::movingSquareMovie(20));
    server.serve("/trickle.swf", HttpRoute().withBody(movie).inPieces(32, 20ms));
    Heartbeat heartbeat;
    control.put(DispId::Movie, server.url("/trickle.swf").toString());
    // Calls made before the movie arrives apply to it once it does.
    control.call(DispId::Stop);
    control.put(DispId::Loop, control::VariantBool::of(false));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return control.player() && control.player()->framesLoaded() == 20; }, 15000));
    EXPECT_LT(heartbeat.longestGapMs(), 500);
    EXPECT_FALSE(control.player()->isPlaying());
    EXPECT_FALSE(control.player()->loops());
    EXPECT_EQ(control.player()->currentFrame(), 1);
}

TEST_F(FlashControlWeb, FailuresAreDrawnAsAClearMessage) {
    const QByteArray movie = control::testing::toByteArray(control::testing::movingSquareMovie(40));
    server.serve("/missing.swf", HttpRoute().withStatus(404, "Not Found").withBody("gone"));
    server.serve("/cut.swf", HttpRoute().withBody(movie).cuttingAfter(movie.size() / 2));
    server.redirect("/a.swf", "/b.swf");
    server.redirect("/b.swf", "/a.swf");
    server.serve("/big.swf", HttpRoute().withBody(control::testing::testMovie(5000)));
    server.serve("/page.swf", HttpRoute().withBody("<html><body>Not here</body></html>"));
    server.serve("/damaged.swf", HttpRoute().withBody(QByteArray("FWS\x08\xff\xff\xff\x7f", 8)));
    server.serve("/short.swf", HttpRoute().withBody("FW"));
    // Its first frame keeps 100 KB of script bytes, against a budget of 64 KB.
    const swf::testing::Bytes hungry =
        swf::testing::MovieBuilder()
            .tag(swf::testing::kDoAction, swf::testing::Bytes(100'000, 0x07))
            .showFrame()
            .build();
    server.serve("/hungry.swf", HttpRoute().withBody(control::testing::toByteArray(hungry)));
    struct Case {
        QByteArray path;
        QString mentions;
        qint64 cap = 0;
        std::size_t movieMemory = 0;
    };
    const Case cases[] = {
        {"/missing.swf", "404"},
        {"/cut.swf", "cut"},
        {"/a.swf", "loop"},
        {"/big.swf", "limit", 1000},
        {"/page.swf", "not a Flash movie"},
        {"/damaged.swf", "not a Flash movie"},
        {"/short.swf", "not a Flash movie"},
        {"/hungry.swf", "This movie needs more memory than Quelmar allows a movie.", 0, 64'000},
    };
    for (const Case& c : cases) {
        FlashControl failing;
        failing.resize(400, 300);
        failing.show();
        if (c.cap > 0 || c.movieMemory > 0) {
            control::MovieFetchLimits limits;
            if (c.cap > 0) limits.maxBytes = c.cap;
            if (c.movieMemory > 0) limits.maxMovieMemory = c.movieMemory;
            failing.setFetchLimits(limits);
        }
        failing.put(DispId::Movie, server.url(c.path).toString());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return failing.loadState() == LoadState::Failed; }, 10000))
            << c.path.toStdString();
        EXPECT_TRUE(failing.loadFailure().contains(c.mentions, Qt::CaseInsensitive))
            << failing.loadFailure().toStdString();
        EXPECT_EQ(failing.player(), nullptr);
        EXPECT_FALSE(failing.isTicking());
        // The message is drawn: dark text on the light loading background.
        const QImage image = failing.grab().toImage();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 100;
        EXPECT_GT(dark, 50) << c.path.toStdString();
        EXPECT_EQ(image.pixel(1, 1), control::kLoadBackground);
    }
}

TEST_F(FlashControlWeb, AnotherMovieOrClosingTheControlEndsADownload) {
    const QByteArray movie = control::testing::toByteArray(control::testing::movingSquareMovie(40));
    server.serve("/stall.swf", HttpRoute().withBody(movie).stallingAfter(10));
    control.put(DispId::Movie, server.url("/stall.swf").toString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return control.bytesReceived() > 0; }, 5000));
    control.put(DispId::Movie, write("local.swf", control::testing::movingSquareMovie(5)));
    EXPECT_EQ(control.loadState(), LoadState::Ready);
    EXPECT_EQ(control.player()->frameCount(), 5);
    QTest::qWait(50);
    EXPECT_EQ(control.player()->frameCount(), 5) << "nothing of the old download arrives";

    auto* doomed = new FlashControl;
    doomed->show();
    doomed->put(DispId::Movie, server.url("/stall.swf").toString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return doomed->bytesReceived() > 0; }, 5000));
    delete doomed;
    QTest::qWait(50);  // nothing may reach the deleted control
}

}  // namespace
