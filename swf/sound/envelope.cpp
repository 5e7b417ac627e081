/*
 * Turns envelope points into left and right gains: the constructor sorts them by position, and
 * at() moves a cursor forward through them, never back, and blends the two points around the asked
 * position.
 */
#include "swf/sound/envelope.h"

#include <algorithm>

namespace swf::sound {

namespace {

constexpr float kFullLevel = 32768.0f;

float level(std::uint16_t v) {
    return std::min(static_cast<float>(v), kFullLevel) / kFullLevel;
}

}  // namespace

Envelope::Envelope(std::vector<SoundEnvelopePoint> points) : points_(std::move(points)) {
    // Points out of order would make no line: keep them sorted by position.
    std::stable_sort(points_.begin(), points_.end(),
                     [](const auto& a, const auto& b) { return a.position44 < b.position44; });
}

StereoGain Envelope::at(std::uint64_t position) {
    if (points_.empty()) return {};
    while (cursor_ + 1 < points_.size() && points_[cursor_ + 1].position44 <= position) ++cursor_;
    const auto& a = points_[cursor_];
    if (position <= a.position44 || cursor_ + 1 == points_.size())
        return {level(a.leftLevel), level(a.rightLevel)};
    const auto& b = points_[cursor_ + 1];
    // The loop stopped at b because it lies past the position, so the divisor is above 0 even
    // where points share a position. With a at 0 and b at 400, position 100 gives t = 0.25.
    const float t = static_cast<float>(position - a.position44) /
                    static_cast<float>(b.position44 - a.position44);
    return {level(a.leftLevel) + (level(b.leftLevel) - level(a.leftLevel)) * t,
            level(a.rightLevel) + (level(b.rightLevel) - level(a.rightLevel)) * t};
}

}  // namespace swf::sound
