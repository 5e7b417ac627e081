/*
 * Adds the sound of event voices and queued streams into one float buffer. startSound turns a
 * sound info into an event voice; queueStream appends ready samples to a stream's queue. mix then
 * moves both kinds on, removes event voices that have ended and notes the named ones for
 * takeFinished. Streams stay, even when empty, until stopStream or stopAll. Nothing here clears
 * the output, so the caller must zero it or want a sum.
 */
#include "swf/sound/mixer.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace swf::sound {

namespace {

constexpr float kScale = 1.0f / 32768.0f;
// Finished voices nobody asked about are forgotten past this many.
constexpr std::size_t kMaxFinished = 1024;

// Adds n frames of s (interleaved stereo) into o through the gain.
void addFrames(const std::int16_t* s, float* o, std::size_t n, const VoiceGain& g) {
    if (g.isUnity()) {
        for (std::size_t i = 0; i < 2 * n; ++i) o[i] += s[i] * kScale;
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const float l = s[2 * i] * kScale, r = s[2 * i + 1] * kScale;
        o[2 * i] += g.ll * l + g.lr * r;
        o[2 * i + 1] += g.rr * r + g.rl * l;
    }
}

}  // namespace

Mixer::Mixer(MixerLimits limits) : limits_(limits) {}

bool Mixer::startSound(std::shared_ptr<SoundClip> clip, SoundKey soundId, const SoundInfo& info,
                       std::uint64_t voice, VoiceGain gain) {
    // A stop flag is handled before the clip is looked at, so the caller may pass a null clip with
    // it.
    if (info.syncStop) {
        stopSound(soundId);
        return false;
    }
    if (!clip || (info.syncNoMultiple && isPlaying(soundId))) return false;
    if (events_.size() >= limits_.maxEventVoices) {
        ++refused_;
        return false;
    }
    EventVoice v;
    v.clip = std::move(clip);
    v.soundId = soundId;
    v.inPoint = info.inPoint.value_or(0);
    // An out point before the in point is raised to it: the voice then has nothing to play and
    // ends at its first mix. No out point means SIZE_MAX, so the clip's own end decides.
    v.outPoint = info.outPoint ? std::max<std::size_t>(*info.outPoint, v.inPoint) : SIZE_MAX;
    v.position = v.inPoint;
    // A loop count of 0 plays once, as 1 does; mixEvent decrements before it tests, so 0 would
    // wrap.
    v.loopsLeft = std::max<std::uint32_t>(info.loopCount, 1);
    v.envelope = Envelope(info.envelope);
    v.voice = voice;
    v.gain = gain;
    events_.push_back(std::move(v));
    return true;
}

void Mixer::stopSound(SoundKey soundId) {
    std::erase_if(events_, [&](const EventVoice& v) { return v.soundId == soundId; });
}

bool Mixer::isPlaying(SoundKey soundId) const {
    return std::any_of(events_.begin(), events_.end(),
                       [&](const EventVoice& v) { return v.soundId == soundId; });
}

void Mixer::stopVoice(std::uint64_t voice) {
    // Voice 0 is shared by all unnamed voices, so it must match none.
    if (voice) std::erase_if(events_, [&](const EventVoice& v) { return v.voice == voice; });
}

void Mixer::setVoiceGain(std::uint64_t voice, VoiceGain gain) {
    for (EventVoice& v : events_)
        if (voice && v.voice == voice) v.gain = gain;
}

std::optional<std::size_t> Mixer::voicePosition(std::uint64_t voice) const {
    for (const EventVoice& v : events_)
        if (voice && v.voice == voice) return v.position;
    return std::nullopt;
}

std::vector<std::uint64_t> Mixer::takeFinished() {
    return std::exchange(finished_, {});
}

Mixer::StreamVoice* Mixer::findStream(std::uint64_t key) {
    for (auto& s : streams_)
        if (s.key == key) return &s;
    return nullptr;
}

const Mixer::StreamVoice* Mixer::findStream(std::uint64_t key) const {
    return const_cast<Mixer*>(this)->findStream(key);
}

// The pointer is into streams_, so it holds only until a stream is added or removed. A refused
// stream counts in refused_ as well.
Mixer::StreamVoice* Mixer::makeStream(std::uint64_t key) {
    if (StreamVoice* v = findStream(key)) return v;
    if (streams_.size() >= limits_.maxStreams) {
        ++refused_;
        return nullptr;
    }
    streams_.push_back({key, {}, 0, {}});
    return &streams_.back();
}

void Mixer::queueStream(std::uint64_t stream, const std::int16_t* frames, std::size_t count) {
    StreamVoice* v = makeStream(stream);
    if (!v) return;
    // The min keeps the subtraction from wrapping below 0. Frames beyond the room are dropped from
    // the end of the new ones; what was queued stays.
    const std::size_t room = limits_.maxQueuedStreamFrames -
                             std::min(limits_.maxQueuedStreamFrames, v->queue.size() / 2);
    count = std::min(count, room);
    v->queue.insert(v->queue.end(), frames, frames + 2 * count);
}

void Mixer::stopStream(std::uint64_t stream) {
    std::erase_if(streams_, [&](const StreamVoice& v) { return v.key == stream; });
}

void Mixer::setStreamGain(std::uint64_t stream, VoiceGain gain) {
    if (StreamVoice* v = makeStream(stream)) v->gain = gain;
}

std::size_t Mixer::streamQueued(std::uint64_t stream) const {
    const StreamVoice* v = findStream(stream);
    return v ? v->queue.size() / 2 : 0;
}

std::uint64_t Mixer::streamPlayed(std::uint64_t stream) const {
    const StreamVoice* v = findStream(stream);
    return v ? v->played : 0;
}

void Mixer::stopAll() {
    events_.clear();
    streams_.clear();
}

bool Mixer::mixEvent(EventVoice& v, float* out, std::size_t frames) {
    std::size_t done = 0;
    while (done < frames) {
        const std::size_t want = std::min(v.outPoint, v.position + (frames - done));
        const std::size_t ready = v.position < want ? v.clip->prepare(want) : v.position;
        if (ready <= v.position) {
            // A sound still arriving is silent until more of it has come.
            if (v.position < want && !v.clip->complete()) return true;
            // The end of the sound or its out point: loop back to the in point, or end.
            const bool empty = v.position == v.inPoint;
            // With in point 100, out point 300, 2 loops and a slice of 512, frames 100 to 299 play
            // twice, then loopsLeft reaches 0 after 400 frames and the rest stays silent. A pass
            // that gave no frame ends the voice at once, or a large loop count would spin here.
            if (--v.loopsLeft == 0 || empty) return false;
            v.position = v.inPoint;
            continue;
        }
        const std::size_t n = ready - v.position;
        const std::int16_t* s = v.clip->frames() + 2 * v.position;
        float* o = out + 2 * done;
        if (v.envelope.empty()) {
            addFrames(s, o, n, v.gain);
        } else {
            const VoiceGain& m = v.gain;
            for (std::size_t i = 0; i < n; ++i) {
                // elapsed counts across loops while position jumps back, so the envelope runs on
                // through the repeats and its cursor only goes forward.
                const StereoGain g = v.envelope.at(v.elapsed + i);
                const float l = s[2 * i] * kScale * g.left, r = s[2 * i + 1] * kScale * g.right;
                o[2 * i] += m.ll * l + m.lr * r;
                o[2 * i + 1] += m.rr * r + m.rl * l;
            }
        }
        v.position += n;
        v.elapsed += n;
        done += n;
    }
    return true;
}

void Mixer::mixStream(StreamVoice& v, float* out, std::size_t frames) {
    // A stream short of samples plays what it has; the rest of the slice is silent. The queue
    // is a deque: its frames are added a contiguous run at a time.
    std::size_t n = std::min(frames, v.queue.size() / 2);
    // Counts only frames really taken from the queue, so a starved stream's clock stands still.
    v.played += n;
    std::int16_t run[512];
    auto it = v.queue.begin();
    float* o = out;
    while (n > 0) {
        const std::size_t m = std::min<std::size_t>(n, std::size(run) / 2);
        std::copy_n(it, 2 * m, run);
        it += static_cast<std::ptrdiff_t>(2 * m);
        addFrames(run, o, m, v.gain);
        o += 2 * m;
        n -= m;
    }
    v.queue.erase(v.queue.begin(), it);
}

void Mixer::mix(float* out, std::size_t frames) {
    // The test does the mixing: each voice adds its last frames before it is removed. A voice that
    // ends exactly with the slice is found out only at the next call.
    std::erase_if(events_, [&](EventVoice& v) {
        if (mixEvent(v, out, frames)) return false;
        if (v.voice && finished_.size() < kMaxFinished) finished_.push_back(v.voice);
        return true;
    });
    for (auto& s : streams_) mixStream(s, out, frames);
}

}  // namespace swf::sound
