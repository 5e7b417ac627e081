#pragma once

// The timing of playback: which frames are due at the movie's frame rate, measured on a steady
// clock. The timeline keeps time with the clock; when drawing falls behind, the frames missed are
// reported together so that the player steps through them and only the last is drawn. A lag
// longer than the catch-up bound (a suspended machine, a debugger stop) is forgiven rather than
// replayed.

#include <chrono>
#include <functional>

namespace control {

class FrameClock {
  public:
    using Duration = std::chrono::nanoseconds;
    // The time since any fixed moment; it must never go backwards.
    using TimeSource = std::function<Duration()>;

    // The frame rate used for a movie that states none (or one that cannot be played).
    static constexpr double kDefaultFrameRate = 12.0;

    // By default the clock reads std::chrono::steady_clock.
    explicit FrameClock(TimeSource now = {});

    // Frames per second; a rate of zero, below zero or not finite means kDefaultFrameRate.
    // Changing the rate of a running clock keeps the frames already counted.
    void setFrameRate(double framesPerSecond);
    double frameRate() const { return rate_; }

    // Starts counting with the current moment as the time of the frame last shown.
    void start();
    void stop();
    bool isRunning() const { return running_; }

    // The number of frames due since the last call (0 when none is, or when stopped), at most
    // maxCatchUp().
    int takeDueFrames();
    // How long until the next frame is due; zero when one is due already, Duration::max() when
    // stopped.
    Duration untilNextFrame() const;

    // The most frames one call of takeDueFrames reports: a quarter second of the timeline, and
    // at least four frames.
    int maxCatchUp() const;

  private:
    Duration now() const;
    Duration frameTime(long long frames) const;
    long long framesAt(Duration elapsed) const;

    TimeSource now_;
    double rate_ = kDefaultFrameRate;
    bool running_ = false;
    Duration origin_{0};     // the moment frame 0 of this run was due
    long long counted_ = 0;  // frames reported since origin_
};

}  // namespace control
