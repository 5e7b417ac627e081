/*
 * Renders a movie's sound frame by frame: tops up the timeline, mixes the samples the frame covers
 * and appends them as 16-bit values.
 */
#include "swf/sound/frame_audio.h"

#include <algorithm>
#include <cmath>

namespace swf::sound {

// The shared_ptr to the movie owns nothing: the player must outlive this object.
FrameAudio::FrameAudio(Player& player, MovieSoundLimits limits)
    : fps_(std::isfinite(player.frameRate()) && player.frameRate() >= 1
               ? std::min(player.frameRate(), 120.0)
               : 12.0),
      sound_(std::make_shared<MovieSound>(
          std::shared_ptr<const Movie>(std::shared_ptr<const Movie>{}, &player.movie()), limits)),
      timeline_(player, sound_) {}

void FrameAudio::renderFrame(std::vector<std::int16_t>& out) {
    timeline_.topUp();
    ++framesDone_;
    // The running total is rounded, not each frame, so errors don't add up: 24 fps ends at 1838,
    // then 3675, giving 1838 and 1837 samples.
    const auto end = static_cast<std::uint64_t>(
        std::llround(static_cast<double>(framesDone_) * kOutputRate / fps_));
    const std::size_t frames = end - samplesDone_;
    samplesDone_ = end;
    mix_.assign(2 * frames, 0.0f);
    sound_->render(mix_.data(), frames);
    for (float v : mix_)
        out.push_back(static_cast<std::int16_t>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
}

}  // namespace swf::sound
