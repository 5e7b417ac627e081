#pragma once

// The left and right levels of a sound over time, from a sound info's envelope: points at
// positions in 44.1 kHz samples since the sound started (across its loops), levels 0..32768,
// straight lines between points, the first level before the first point and the last after
// the last.

#include <cstdint>
#include <vector>

#include "swf/format/sound_info.h"

namespace swf::sound {

struct StereoGain {
    float left = 1, right = 1;
};

class Envelope {
  public:
    Envelope() = default;
    explicit Envelope(std::vector<SoundEnvelopePoint> points);
    bool empty() const { return points_.empty(); }
    // The levels `position` output frames after the sound started; positions only go forward
    // from one call to the next (a cursor keeps the search short).
    StereoGain at(std::uint64_t position);

  private:
    std::vector<SoundEnvelopePoint> points_;
    std::size_t cursor_ = 0;
};

}  // namespace swf::sound
