#pragma once

// A movie window's sound: the movie's MovieSound played through the shared SoundOutput, the
// SoundTimeline that follows the player, and the frame sync the control asks for. Made only
// for a movie with sounds; with no output (no sound server, no device) the movie plays silently
// and soundOff() says why.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "swf/sound/sound_timeline.h"

namespace control {

class MovieAudio {
  public:
    // True when the movie defines or streams any sound (as far as it has arrived).
    static bool hasSound(const swf::Movie& movie);

    MovieAudio(swf::Player& player, std::shared_ptr<const swf::Movie> movie);
    // Silences the movie at once: the output never renders it again.
    ~MovieAudio();
    MovieAudio(const MovieAudio&) = delete;
    MovieAudio& operator=(const MovieAudio&) = delete;

    // Why there is no sound; none when sound plays.
    std::optional<std::string> soundOff() const;
    bool isPlaying() const { return timeline_ != nullptr; }

    // Frames to step this tick: the clock's, or, while the main timeline streams, as far as the
    // sound has come. A sound that stops moving (a stalled device) hands back to the clock.
    int stepsDue(int clockDue, int maxCatchUp);
    // After the player stepped: streams stay ahead of their playheads.
    void afterStep();
    // Stop: every sound of the movie ends.
    void stopAll();

  private:
    std::shared_ptr<swf::sound::MovieSound> sound_;
    std::unique_ptr<swf::sound::SoundTimeline> timeline_;
    std::string problem_;
    std::optional<int> lastSoundFrame_;
    int stuckTicks_ = 0;
};

}  // namespace control
