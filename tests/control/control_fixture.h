#pragma once

// What the movie control tests share: real controls on the offscreen platform, movies written
// by the test SWF writer into a temporary folder, and a clock the test moves by hand.

#include "control/flash_control.h"
#include "qt_print.h"
#include "qt_test_application.h"
#include "swf_writer.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <chrono>

namespace control::testing {

// A movie of `frames` frames at `fps` on a 550 x 400 stage with a blue background: a red
// 100 x 100 square moving right by ten pixels a frame, starting at (50, 150).
swf::testing::Bytes movingSquareMovie(int frames, double fps = 24);
// A movie of one frame with the square standing still.
swf::testing::Bytes stillMovie();

QByteArray toByteArray(const swf::testing::Bytes& bytes);

class ControlTest : public ::testing::Test {
  protected:
    // In the constructor, so that members of test fixtures may be widgets.
    ControlTest() { host::testing::ensureQtApplication(); }

    // Writes a movie file into the test's folder and returns its absolute path.
    QString write(const QString& name, const swf::testing::Bytes& bytes);
    QString write(const QString& name, const QByteArray& bytes);

    // Shows the control (a control plays only while shown) and gives it the test's clock; time
    // then moves only through advance().
    void useTestClock(FlashControl& control) {
        control.resize(550, 400);
        control.show();
        control.setTimeSource([this] { return now; });
    }
    // Moves the test clock on and runs the frames due, as the frame timer would.
    void advance(FlashControl& control, std::chrono::nanoseconds by) {
        now += by;
        control.tick();
    }

    QTemporaryDir dir;
    std::chrono::nanoseconds now = std::chrono::seconds(100);
};

}  // namespace control::testing
