#pragma once

// The voices one movie plays, mixed at the output rate (44,100 Hz stereo, float samples of
// full scale 1). Event voices play a SoundClip as a sound info says (in and out points in
// 44.1 kHz frames of the sound, loops, envelope); stream voices play what their timeline queues,
// one voice a stream. Each voice has a gain: how much of each input channel goes to each
// output channel (the sound transforms of the clips it belongs to). Single-threaded: the owner
// serializes calls.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "swf/format/sound_info.h"
#include "swf/sound/envelope.h"
#include "swf/sound/sound_clip.h"

namespace swf::sound {

// Output left = ll * input left + lr * input right; output right = rr * right + rl * left.
struct VoiceGain {
    float ll = 1, lr = 0, rr = 1, rl = 0;
    bool operator==(const VoiceGain&) const = default;
    bool isUnity() const { return *this == VoiceGain{}; }
};

// Which sound a voice plays, for the stop and no-multiple flags: a dictionary id together with
// the number of the movie that holds it (soundKey), so that two movies' ids stay apart.
using SoundKey = std::uint64_t;
constexpr SoundKey soundKey(std::uint64_t movieSerial, std::uint16_t id) {
    return (movieSerial << 16) | id;
}

struct MixerLimits {
    std::size_t maxEventVoices = 32;
    std::size_t maxStreams = 16;
    std::size_t maxQueuedStreamFrames = 10 * kOutputRate;  // a stream's queue, per stream
};

class Mixer {
  public:
    explicit Mixer(MixerLimits limits = {});

    // Starts an event sound as its info says: a stop flag stops the sound's voices instead, a
    // no-multiple flag starts nothing while the sound plays. `voice` names the voice for the
    // calls below (0: unnamed). Returns whether a voice started.
    bool startSound(std::shared_ptr<SoundClip> clip, SoundKey soundId, const SoundInfo& info,
                    std::uint64_t voice = 0, VoiceGain gain = {});
    void stopSound(SoundKey soundId);
    bool isPlaying(SoundKey soundId) const;
    // A named event voice: stopping it, its gain, where it is (output frames into its sound;
    // none once it has ended).
    void stopVoice(std::uint64_t voice);
    void setVoiceGain(std::uint64_t voice, VoiceGain gain);
    std::optional<std::size_t> voicePosition(std::uint64_t voice) const;
    // Calls f(voice, position) for every named event voice.
    template <class F>
    void forEachVoice(F&& f) const {
        for (const EventVoice& v : events_)
            if (v.voice) f(v.voice, v.position);
    }
    // Named voices that played to their end since the last call, in the order they ended
    // (stopped ones are not among them).
    std::vector<std::uint64_t> takeFinished();

    // Queues output frames (interleaved stereo) on a stream's voice, made on first use.
    void queueStream(std::uint64_t stream, const std::int16_t* frames, std::size_t count);
    // Ends a stream's voice and drops what it had queued.
    void stopStream(std::uint64_t stream);
    // The gain of a stream's voice (made if need be).
    void setStreamGain(std::uint64_t stream, VoiceGain gain);
    // Frames queued and not yet played; frames played since the voice was made.
    std::size_t streamQueued(std::uint64_t stream) const;
    std::uint64_t streamPlayed(std::uint64_t stream) const;

    void stopAll();
    std::size_t voiceCount() const { return events_.size() + streams_.size(); }
    // Starts refused because every event voice was taken.
    std::uint64_t refusedStarts() const { return refused_; }

    // Adds the next `frames` frames of every voice into `out` (interleaved stereo), moving the
    // voices on; finished voices go.
    void mix(float* out, std::size_t frames);

  private:
    struct EventVoice {
        std::shared_ptr<SoundClip> clip;
        SoundKey soundId = 0;
        std::size_t inPoint = 0, outPoint = SIZE_MAX, position = 0;
        std::uint32_t loopsLeft = 1;
        std::uint64_t elapsed = 0;
        Envelope envelope;
        std::uint64_t voice = 0;
        VoiceGain gain;
    };
    struct StreamVoice {
        std::uint64_t key = 0;
        std::deque<std::int16_t> queue;
        std::uint64_t played = 0;
        VoiceGain gain;
    };
    // Mixes what it can; false once the voice has ended.
    static bool mixEvent(EventVoice& v, float* out, std::size_t frames);
    static void mixStream(StreamVoice& v, float* out, std::size_t frames);
    StreamVoice* findStream(std::uint64_t key);
    const StreamVoice* findStream(std::uint64_t key) const;
    StreamVoice* makeStream(std::uint64_t key);

    MixerLimits limits_;
    std::vector<EventVoice> events_;
    std::vector<StreamVoice> streams_;
    std::uint64_t refused_ = 0;
    std::vector<std::uint64_t> finished_;
};

}  // namespace swf::sound
