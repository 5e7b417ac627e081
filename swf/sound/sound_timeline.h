#pragma once

// Plays a movie's sounds in step with its timelines: a MediaObserver on the player that turns
// what the timelines do into commands for the movie's MovieSound.
//
// Event sounds start as their frames are entered (by playing, by a goto, and in frames that
// catching up skips drawing). A stream starts where a playing clip's playhead enters a frame
// with a block (at its first block: the stream's latency skipped; further in, as after a goto:
// that block's seek samples), follows the clip as it plays on, stops when the clip stops, is
// removed or jumps (a jump starts it again where it lands), and resumes when the clip plays on.
// Blocks are sent a quarter second ahead of the playhead, so the sound is never starved by a
// late tick.
//
// While the main timeline streams, the sound's clock leads: stepsDue() tells the host how many
// frames to advance so the pictures stand where the sound is - frames are dropped to catch up
// and held while the sound is behind - so the sound never stutters for the pictures.
//
// Movies loaded into clips and levels sound as the main movie does: their event sounds come
// from their own dictionaries, their streams follow their own timelines.
//
// It is also the player's SoundControl while it lives: the sounds scripts and buttons start,
// and the sound transforms of the clip trees, which shape timeline sounds and streams too.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "swf/player/player.h"
#include "swf/player/sound_control.h"
#include "swf/sound/movie_sound.h"

namespace swf::sound {

class SoundTimeline final : public MediaObserver, public SoundControl {
  public:
    // Observes the player from now on, and plays what its current frames start (the first
    // frame is entered before a player can be observed).
    SoundTimeline(Player& player, std::shared_ptr<MovieSound> sound);
    ~SoundTimeline() override;
    SoundTimeline(const SoundTimeline&) = delete;
    SoundTimeline& operator=(const SoundTimeline&) = delete;

    MovieSound& sound() const { return *sound_; }

    // After each step of the player: keeps the streams' blocks ahead of their playheads.
    void topUp();
    // The frames the host should advance now: `clockDue` (the frame clock's count) unless the
    // main timeline streams, in which case as many as bring it to where the sound is (none
    // while the sound is behind), at most `maxCatchUp`. `latencyFrames`: output frames
    // between the mix and the speaker.
    int stepsDue(int clockDue, int maxCatchUp, std::uint64_t latencyFrames = 0) const;
    // The main timeline's frame the sound is at, while it streams.
    std::optional<int> soundFrame(std::uint64_t latencyFrames = 0) const;
    // Stop: every sound of the movie ends; streams start again where their clips play on.
    void stopAll() override;

    // SoundControl
    void startSound(std::uint64_t voice, const DisplayObject* owner,
                    const SoundStart& start) override;
    void stopSounds(const DisplayObject* owner, std::optional<std::uint16_t> soundId) override;
    void stopVoice(std::uint64_t voice) override;
    void transformsChanged() override;
    std::optional<double> positionMs(std::uint64_t voice) const override;
    std::vector<std::uint64_t> takeFinished() override;

    void frameEntered(const DisplayObject& clip, int frame, FrameEntry how,
                      std::span<const ControlTag> tags) override;
    void playingChanged(const DisplayObject& clip, bool playing) override;
    void instanceRemoved(const DisplayObject& instance) override;
    void buttonSound(const DisplayObject& button, const ButtonSound& sound) override;

  private:
    struct Stream {
        const DisplayObject* clip = nullptr;
        bool active = false;
        int startFrame = 0;  // where the playing voice started
        int expected = 0;    // the frame that playing on enters next
        int nextToSend = 0;  // the next frame whose block goes to the mixer
        std::optional<SoundStreamHead> head;
        int headScanned = 0;  // frames looked at for the head
        VoiceGain gain;
    };
    // An event voice as the player's side knows it.
    struct Voice {
        InstanceHandle owner;  // none: the movie's
        std::uint16_t soundId = 0;
        std::uint64_t movieSerial = 0;  // of a loaded movie's sound; 0 for the main movie's
        VoiceGain gain;
    };
    void startEvents(const DisplayObject& clip, std::span<const ControlTag> tags);
    VoiceGain gainFor(const DisplayObject* owner) const;
    // Forgets the voices the mixing side no longer plays.
    void forgetEnded();
    void startStream(Stream& s, int frame);
    void stopStream(Stream& s);
    void topUp(Stream& s);
    const SoundStreamHead* headFor(Stream& s, int frame);

    Player& player_;
    std::shared_ptr<MovieSound> sound_;
    std::map<std::uint64_t, Stream> streams_;  // by instance id
    std::map<std::uint64_t, Voice> voices_;    // by voice id
    std::uint64_t rootId_ = 0;
    int leadFrames_;
    double framesPerTick_;
};

}  // namespace swf::sound
