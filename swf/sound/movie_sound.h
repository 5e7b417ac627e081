#pragma once

// The sound of one movie, between the thread that plays the movie and the one that mixes.
// The player's side only queues commands - start a sound, a stream's frames, stop - with the
// bytes they need; the mixing side applies them at its next render, decoding there, and
// publishes what the streams have played, which the player's side reads to keep the pictures
// in step with the sound.
//
//   auto sound = std::make_shared<swf::sound::MovieSound>(movie);
//   sound->startSound(definition, info);        // player thread
//   sound->render(buffer, 512);                 // mixing thread: adds 512 frames into buffer

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "swf/format/movie.h"
#include "swf/sound/mixer.h"
#include "swf/sound/stream_sound.h"

namespace swf::sound {

// What an output pulls from: interleaved stereo float frames at 44,100 Hz, added into `out`.
class SoundSource {
  public:
    virtual ~SoundSource() = default;
    virtual void render(float* out, std::size_t frames) = 0;
};

struct MovieSoundLimits {
    MixerLimits mixer;
    ClipLimits clip;
    std::size_t maxCachedBytes = 256u << 20;  // decoded event sounds kept for replaying
    std::size_t maxPendingCommands = 4096;
};

class MovieSound final : public SoundSource {
  public:
    // The movie is kept alive: event sounds read their definitions' bytes while they play.
    explicit MovieSound(std::shared_ptr<const Movie> movie, MovieSoundLimits limits = {});

    // ---- The player's side (any one thread) ----
    // StartSound: the definition must be in the movie's dictionary.
    void startSound(const SoundDefinition* definition, const SoundInfo& info);
    void stopSound(std::uint16_t soundId);
    // A stream of one timeline (key) starting at a frame; then one call a frame, with that
    // frame's block (empty when it has none).
    void streamStart(std::uint64_t key, const SoundStreamHead& head, bool fromFirstBlock);
    void streamFrame(std::uint64_t key, std::vector<std::uint8_t> block);
    void streamStop(std::uint64_t key);
    void stopAll();
    // 0..1; applies to everything the movie plays.
    void setVolume(float volume);
    // Output frames a stream has played, as of the last render; none when it is not playing.
    std::optional<std::uint64_t> streamPlayed(std::uint64_t key) const;
    // Commands dropped because the mixing side did not keep up.
    std::uint64_t droppedCommands() const;

    // ---- The mixing side ----
    void render(float* out, std::size_t frames) override;

  private:
    struct Start {
        const SoundDefinition* definition;
        SoundInfo info;
    };
    struct StopSound {
        std::uint16_t soundId;
    };
    struct StreamStart {
        std::uint64_t key;
        SoundStreamHead head;
        bool fromFirstBlock;
    };
    struct StreamFrame {
        std::uint64_t key;
        std::vector<std::uint8_t> block;
    };
    struct StreamStop {
        std::uint64_t key;
    };
    struct StopAll {};
    using Command = std::variant<Start, StopSound, StreamStart, StreamFrame, StreamStop, StopAll>;

    void push(Command c);
    void apply(Command& c);
    std::shared_ptr<SoundClip> clipFor(const SoundDefinition& definition);

    std::shared_ptr<const Movie> movie_;
    MovieSoundLimits limits_;

    mutable std::mutex mutex_;  // guards the members below it up to the mixing side's
    std::vector<Command> pending_;
    std::map<std::uint64_t, std::uint64_t> played_;
    float volume_ = 1;
    std::uint64_t dropped_ = 0;
    bool stopAllPending_ = false;

    // The mixing side's own.
    std::vector<Command> applying_;
    Mixer mixer_;
    std::map<std::uint16_t, std::shared_ptr<SoundClip>> clips_;
    std::map<std::uint64_t, StreamSound> streams_;
    std::vector<std::int16_t> streamOut_;
    std::vector<float> scratch_;
};

}  // namespace swf::sound
