#include "control_fixture.h"
#include "swf/player/player.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTest>

namespace {

using namespace std::chrono_literals;
using control::DispId;
using control::FlashControl;

class FlashControlTiming : public control::testing::ControlTest {};

TEST_F(FlashControlTiming, FramesAdvanceOnTheirOwnAtTheMovieRate) {
    FlashControl control;
    control.resize(200, 150);
    control.show();
    control.put(DispId::Movie, write("fast.swf", control::testing::movingSquareMovie(100, 50)));
    EXPECT_TRUE(control.isTicking());
    QElapsedTimer elapsed;
    elapsed.start();
    QTest::qWait(400);
    const int frame = control.player()->currentFrame();
    const double expected = 1 + elapsed.elapsed() * 50 / 1000.0;
    // Generous bounds: a loaded test machine may skip ticks, but the timeline keeps time.
    EXPECT_GT(frame, 8);
    EXPECT_LE(frame, expected + 1);
}

TEST_F(FlashControlTiming, NothingTicksWhileNothingMovesOrNothingIsShown) {
    struct Case {
        const char* what;
        swf::testing::Bytes movie;
        std::function<void(FlashControl&)> then;
        bool ticking;
    };
    const Case cases[] = {
        {"playing", control::testing::movingSquareMovie(5), [](FlashControl&) {}, true},
        {"stopped", control::testing::movingSquareMovie(5),
         [](FlashControl& c) { c.call(DispId::Stop); }, false},
        {"stepped", control::testing::movingSquareMovie(5),
         [](FlashControl& c) { c.call(DispId::Forward); }, false},
        {"one still frame", control::testing::stillMovie(), [](FlashControl&) {}, false},
        {"hidden", control::testing::movingSquareMovie(5), [](FlashControl& c) { c.hide(); },
         false},
        {"shown again", control::testing::movingSquareMovie(5),
         [](FlashControl& c) {
             c.hide();
             c.show();
         },
         true},
        {"closed", control::testing::movingSquareMovie(5),
         [](FlashControl& c) { c.put(DispId::Movie, QString()); }, false},
    };
    for (const Case& c : cases) {
        FlashControl control;
        control.show();
        control.put(DispId::Movie, write("m.swf", c.movie));
        c.then(control);
        EXPECT_EQ(control.isTicking(), c.ticking) << c.what;
    }
}

TEST_F(FlashControlTiming, AMinimizedMovieWindowStopsTheTimerUntilRestored) {
    QMdiArea area;
    area.resize(800, 600);
    auto* control = new FlashControl;
    QMdiSubWindow* window = area.addSubWindow(control);
    area.show();
    window->show();
    control->put(DispId::Movie, write("m.swf", control::testing::movingSquareMovie(50)));
    ASSERT_TRUE(control->isTicking());
    window->showMinimized();
    QTest::qWait(20);
    EXPECT_FALSE(control->isTicking());
    const int frame = control->player()->currentFrame();
    QTest::qWait(150);
    EXPECT_EQ(control->player()->currentFrame(), frame);
    window->showNormal();
    QTest::qWait(20);
    EXPECT_TRUE(control->isTicking());
}

// A window that counts the keys and clicks that its child lets through.
class CountingWindow : public QWidget {
  public:
    int keys = 0;
    int clicks = 0;

  protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

TEST_F(FlashControlTiming, TheControlTakesFocusKeysAndClicks) {
    CountingWindow window;
    window.resize(300, 200);
    auto* control = new FlashControl(&window);
    control->resize(300, 200);
    auto* other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    control->put(DispId::Movie, write("m.swf", control::testing::movingSquareMovie(5)));

    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(150, 100));
    EXPECT_TRUE(control->hasFocus()) << "a click gives the movie the keyboard";
    QTest::keyClick(control, Qt::Key_Space);
    QTest::keyClick(control, Qt::Key_Left);
    EXPECT_EQ(window.keys, 0) << "keys stop at the movie";
    EXPECT_EQ(window.clicks, 0) << "clicks stop at the movie";
}

}  // namespace
