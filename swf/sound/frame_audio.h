#pragma once

// A movie's sound rendered without a device, frame by frame as the player shows them: frame i
// (from 1) sounds from (i-1)/fps to i/fps seconds, cut at exact sample positions so that any
// number of frames adds up to the right length. Deterministic: the same movie and frames give
// the same samples. quelmar-render --audio writes this.
//
//   swf::sound::FrameAudio audio(player);
//   for (...) { audio.renderFrame(samples); player.advance(); }

#include <cstdint>
#include <memory>
#include <vector>

#include "swf/sound/sound_timeline.h"

namespace swf::sound {

class FrameAudio {
  public:
    explicit FrameAudio(Player& player, MovieSoundLimits limits = {});
    // Appends the sound of the frame now shown (16-bit stereo at 44,100 Hz).
    void renderFrame(std::vector<std::int16_t>& out);
    SoundTimeline& timeline() { return timeline_; }
    // The movie's sound, where other sound of the movie (a NetStream's) may play too.
    const std::shared_ptr<MovieSound>& sound() const { return sound_; }

  private:
    double fps_;
    std::shared_ptr<MovieSound> sound_;
    SoundTimeline timeline_;
    std::uint64_t framesDone_ = 0;  // movie frames rendered
    std::uint64_t samplesDone_ = 0;
    std::vector<float> mix_;
};

}  // namespace swf::sound
