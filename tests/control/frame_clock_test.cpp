#include "control/frame_clock.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace std::chrono_literals;
using control::FrameClock;

// A clock whose time moves only when the test says so.
class FrameClockTest : public ::testing::Test {
  protected:
    FrameClock clock{[this] { return now; }};
    FrameClock::Duration now = 1000s;
};

TEST_F(FrameClockTest, FramesFallDueAtTheFrameRate) {
    clock.setFrameRate(24);
    clock.start();
    EXPECT_EQ(clock.takeDueFrames(), 0);
    EXPECT_EQ(clock.untilNextFrame(), 41'666'667ns);
    now += 41'666'666ns;
    EXPECT_EQ(clock.takeDueFrames(), 0) << "a nanosecond early";
    EXPECT_EQ(clock.untilNextFrame(), 1ns);
    now += 1ns;
    EXPECT_EQ(clock.takeDueFrames(), 1);
    EXPECT_EQ(clock.takeDueFrames(), 0) << "each frame is reported once";

    // Over ten seconds of regular ticks exactly 240 frames fall due, without drift.
    int frames = 1;
    for (int tick = 0; tick < 1000; ++tick) {
        now += 9'958'333ns;  // 10 s less the first frame, in 1000 steps
        frames += clock.takeDueFrames();
    }
    now += 1000ns;
    frames += clock.takeDueFrames();
    EXPECT_EQ(frames, 240);
}

TEST_F(FrameClockTest, RatesThatRoundBadlyNeverReportADueFrameTooEarlyOrLate) {
    // At 3 fps a frame lasts 333,333,333.3 ns; the wake-up time and the count must agree.
    for (double rate : {3.0, 7.0, 12.5, 29.97, 255.99609375, 1.0 / 256}) {
        FrameClock c{[this] { return now; }};
        c.setFrameRate(rate);
        c.start();
        for (int frame = 1; frame <= 5; ++frame) {
            const FrameClock::Duration wait = c.untilNextFrame();
            ASSERT_GT(wait, 0ns) << rate;
            now += wait - 1ns;
            EXPECT_EQ(c.takeDueFrames(), 0) << rate << " frame " << frame;
            now += 1ns;
            EXPECT_EQ(c.takeDueFrames(), 1) << rate << " frame " << frame;
        }
    }
}

TEST_F(FrameClockTest, AClockBehindReportsTheMissedFramesUpToItsBound) {
    clock.setFrameRate(20);  // 50 ms a frame; the bound is a quarter second: 5 frames
    EXPECT_EQ(clock.maxCatchUp(), 5);
    clock.start();
    now += 160ms;
    EXPECT_EQ(clock.takeDueFrames(), 3) << "missed frames are stepped, not slowed";
    EXPECT_EQ(clock.untilNextFrame(), 40ms) << "the timeline keeps its original beat";

    now += 10s;  // a long stall: only the bound is replayed, the rest forgiven
    EXPECT_EQ(clock.takeDueFrames(), 5);
    EXPECT_EQ(clock.takeDueFrames(), 0);
    EXPECT_EQ(clock.untilNextFrame(), 50ms);

    FrameClock slow{[this] { return now; }};
    slow.setFrameRate(2);
    EXPECT_EQ(slow.maxCatchUp(), 4) << "slow movies still catch up a few frames";
}

TEST_F(FrameClockTest, StoppingAndRestartingDoesNotReplayTheTimeStopped) {
    clock.setFrameRate(10);
    clock.start();
    now += 250ms;
    EXPECT_EQ(clock.takeDueFrames(), 2);
    clock.stop();
    EXPECT_FALSE(clock.isRunning());
    EXPECT_EQ(clock.untilNextFrame(), FrameClock::Duration::max());
    now += 1h;
    EXPECT_EQ(clock.takeDueFrames(), 0);
    clock.start();
    EXPECT_EQ(clock.takeDueFrames(), 0);
    EXPECT_EQ(clock.untilNextFrame(), 100ms);
}

TEST_F(FrameClockTest, UnplayableRatesFallBackAndRateChangesKeepTheBeat) {
    for (double bad : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        clock.setFrameRate(bad);
        EXPECT_EQ(clock.frameRate(), FrameClock::kDefaultFrameRate) << bad;
    }
    clock.setFrameRate(10);
    clock.start();
    now += 130ms;
    EXPECT_EQ(clock.takeDueFrames(), 1);
    clock.setFrameRate(20);  // from the frame shown at 100 ms, 50 ms a frame
    EXPECT_EQ(clock.untilNextFrame(), 20ms);
    now += 20ms;
    EXPECT_EQ(clock.takeDueFrames(), 1);
}

}  // namespace
