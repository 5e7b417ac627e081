#include "control/frame_clock.h"

#include <algorithm>
#include <cmath>

namespace control {

namespace {
FrameClock::Duration steadyNow() {
    return std::chrono::duration_cast<FrameClock::Duration>(
        std::chrono::steady_clock::now().time_since_epoch());
}
}  // namespace

FrameClock::FrameClock(TimeSource now) : now_(now ? std::move(now) : TimeSource(steadyNow)) {}

FrameClock::Duration FrameClock::now() const {
    return now_();
}

void FrameClock::setFrameRate(double framesPerSecond) {
    const double rate =
        std::isfinite(framesPerSecond) && framesPerSecond > 0 ? framesPerSecond : kDefaultFrameRate;
    if (rate == rate_) return;
    if (running_) {
        // The frame last reported becomes the origin of the new rate.
        origin_ += frameTime(counted_);
        counted_ = 0;
    }
    rate_ = rate;
}

void FrameClock::start() {
    origin_ = now();
    counted_ = 0;
    running_ = true;
}

void FrameClock::stop() {
    running_ = false;
}

int FrameClock::maxCatchUp() const {
    return std::max(4, static_cast<int>(std::ceil(rate_ / 4)));
}

FrameClock::Duration FrameClock::frameTime(long long frames) const {
    return Duration(static_cast<long long>(std::llround(frames * 1e9 / rate_)));
}

// The number of frame times that have ended by `elapsed`, consistent with frameTime() despite
// rounding: frameTime(framesAt(e)) <= e < frameTime(framesAt(e) + 1).
long long FrameClock::framesAt(Duration elapsed) const {
    if (elapsed.count() <= 0) return 0;
    auto frames = static_cast<long long>(std::floor(elapsed.count() * rate_ / 1e9));
    while (frames > 0 && frameTime(frames) > elapsed) --frames;
    while (frameTime(frames + 1) <= elapsed) ++frames;
    return frames;
}

int FrameClock::takeDueFrames() {
    if (!running_) return 0;
    const Duration elapsed = now() - origin_;
    const long long due = framesAt(elapsed) - counted_;
    if (due <= 0) return 0;
    const int limit = maxCatchUp();
    if (due > limit) {
        // Too far behind to replay: count the frames reported now as if they were on time and
        // start over from this moment.
        origin_ = now();
        counted_ = 0;
        return limit;
    }
    counted_ += due;
    return static_cast<int>(due);
}

FrameClock::Duration FrameClock::untilNextFrame() const {
    if (!running_) return Duration::max();
    const Duration next = origin_ + frameTime(counted_ + 1);
    return std::max(Duration(0), next - now());
}

}  // namespace control
