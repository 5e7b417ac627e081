#pragma once

// The sound of one movie, between the thread that plays the movie and the one that mixes.
// The player's side only queues commands - start a sound, a stream's frames, stop, a voice's
// gain - with the bytes they need; the mixing side applies them at its next render, decoding
// there, and publishes what the streams have played, which the player's side reads to keep
// the pictures in step with the sound, and where the named event voices are.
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

// The movie whose dictionary a sound comes from, when it is not the MovieSound's own (a movie
// loaded into a clip or a level): kept alive until the sound has been read, and its number
// among the movies on stage, which keeps equal ids of two movies apart.
struct SoundOwner {
    std::shared_ptr<const Movie> movie;
    std::uint64_t serial = 0;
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
    // StartSound: the definition must be in the movie's dictionary. A voice named (ids growing
    // from 1) can be stopped, steered and followed; false when the command was dropped.
    bool startSound(const SoundDefinition* definition, const SoundInfo& info,
                    std::uint64_t voice = 0, VoiceGain gain = {}, SoundOwner owner = {});
    // A sound a script loaded (an MP3 file, perhaps still arriving).
    bool startLoaded(std::shared_ptr<const LoadedSound> file, const SoundInfo& info,
                     std::uint64_t voice, VoiceGain gain = {});
    void stopSound(std::uint16_t soundId, std::uint64_t movieSerial = 0);
    void stopVoice(std::uint64_t voice);
    void setVoiceGain(std::uint64_t voice, VoiceGain gain);
    // Output frames into its sound a named voice has come, as of the last render (0 before it
    // is first mixed); none once it has ended or if it never started.
    std::optional<std::size_t> voicePosition(std::uint64_t voice) const;
    // Named voices that played to their end, in order, since the last call.
    std::vector<std::uint64_t> takeFinished();
    // A stream of one timeline (key) starting at a frame; then one call a frame, with that
    // frame's block (empty when it has none).
    void streamStart(std::uint64_t key, const SoundStreamHead& head, bool fromFirstBlock,
                     VoiceGain gain = {});
    void setStreamGain(std::uint64_t key, VoiceGain gain);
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
        const SoundDefinition* definition;  // null for a loaded file
        SoundInfo info;
        std::uint64_t voice;
        VoiceGain gain;
        SoundOwner owner;
        std::shared_ptr<const LoadedSound> file;
    };
    struct StopSound {
        SoundKey key;
    };
    struct StopVoice {
        std::uint64_t voice;
    };
    struct VoiceGainChange {
        std::uint64_t voice;
        VoiceGain gain;
    };
    struct StreamStart {
        std::uint64_t key;
        SoundStreamHead head;
        bool fromFirstBlock;
        VoiceGain gain;
    };
    struct StreamGainChange {
        std::uint64_t key;
        VoiceGain gain;
    };
    struct StreamFrame {
        std::uint64_t key;
        std::vector<std::uint8_t> block;
    };
    struct StreamStop {
        std::uint64_t key;
    };
    struct StopAll {};
    using Command = std::variant<Start, StopSound, StopVoice, VoiceGainChange, StreamStart,
                                 StreamGainChange, StreamFrame, StreamStop, StopAll>;

    bool push(Command c);
    void apply(Command& c);
    std::shared_ptr<SoundClip> clipFor(const SoundDefinition& definition, std::uint64_t serial);
    std::shared_ptr<SoundClip> clipFor(const std::shared_ptr<const LoadedSound>& file);

    std::shared_ptr<const Movie> movie_;
    MovieSoundLimits limits_;

    mutable std::mutex mutex_;  // guards the members below it up to the mixing side's
    std::vector<Command> pending_;
    std::map<std::uint64_t, std::uint64_t> played_;
    float volume_ = 1;
    std::uint64_t dropped_ = 0;
    bool stopAllPending_ = false;
    std::map<std::uint64_t, std::size_t> voices_;  // named voices playing, and where
    std::uint64_t voicesPushed_ = 0;               // the last voice queued
    std::uint64_t voicesSettled_ = 0;              // voices up to this one started or never will
    std::vector<std::uint64_t> finished_;

    // The mixing side's own.
    std::vector<Command> applying_;
    std::uint64_t applied_ = 0;  // the last named voice applied
    Mixer mixer_;
    std::map<SoundKey, std::shared_ptr<SoundClip>> clips_;
    std::map<const LoadedSound*, std::shared_ptr<SoundClip>> fileClips_;
    SoundKey nextFileKey_ = SoundKey{1} << 63;
    std::map<std::uint64_t, StreamSound> streams_;
    std::vector<std::int16_t> streamOut_;
    std::vector<float> scratch_;
};

}  // namespace swf::sound
