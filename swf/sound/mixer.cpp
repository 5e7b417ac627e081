#include "swf/sound/mixer.h"

#include <algorithm>

namespace swf::sound {

namespace {

constexpr float kScale = 1.0f / 32768.0f;

}  // namespace

Mixer::Mixer(MixerLimits limits) : limits_(limits) {}

bool Mixer::startSound(std::shared_ptr<SoundClip> clip, std::uint16_t soundId,
                       const SoundInfo& info) {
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
    v.outPoint = info.outPoint ? std::max<std::size_t>(*info.outPoint, v.inPoint) : SIZE_MAX;
    v.position = v.inPoint;
    v.loopsLeft = std::max<std::uint32_t>(info.loopCount, 1);
    v.envelope = Envelope(info.envelope);
    events_.push_back(std::move(v));
    return true;
}

void Mixer::stopSound(std::uint16_t soundId) {
    std::erase_if(events_, [&](const EventVoice& v) { return v.soundId == soundId; });
}

bool Mixer::isPlaying(std::uint16_t soundId) const {
    return std::any_of(events_.begin(), events_.end(),
                       [&](const EventVoice& v) { return v.soundId == soundId; });
}

Mixer::StreamVoice* Mixer::findStream(std::uint64_t key) {
    for (auto& s : streams_)
        if (s.key == key) return &s;
    return nullptr;
}

const Mixer::StreamVoice* Mixer::findStream(std::uint64_t key) const {
    return const_cast<Mixer*>(this)->findStream(key);
}

void Mixer::queueStream(std::uint64_t stream, const std::int16_t* frames, std::size_t count) {
    StreamVoice* v = findStream(stream);
    if (!v) {
        if (streams_.size() >= limits_.maxStreams) {
            ++refused_;
            return;
        }
        streams_.push_back({stream, {}, 0});
        v = &streams_.back();
    }
    const std::size_t room = limits_.maxQueuedStreamFrames -
                             std::min(limits_.maxQueuedStreamFrames, v->queue.size() / 2);
    count = std::min(count, room);
    v->queue.insert(v->queue.end(), frames, frames + 2 * count);
}

void Mixer::stopStream(std::uint64_t stream) {
    std::erase_if(streams_, [&](const StreamVoice& v) { return v.key == stream; });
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
            // The end of the sound or its out point: loop back to the in point, or end.
            const bool empty = v.position == v.inPoint;
            if (--v.loopsLeft == 0 || empty) return false;
            v.position = v.inPoint;
            continue;
        }
        const std::size_t n = ready - v.position;
        const std::int16_t* s = v.clip->frames() + 2 * v.position;
        float* o = out + 2 * done;
        if (v.envelope.empty()) {
            for (std::size_t i = 0; i < 2 * n; ++i) o[i] += s[i] * kScale;
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                const StereoGain g = v.envelope.at(v.elapsed + i);
                o[2 * i] += s[2 * i] * kScale * g.left;
                o[2 * i + 1] += s[2 * i + 1] * kScale * g.right;
            }
        }
        v.position += n;
        v.elapsed += n;
        done += n;
    }
    return true;
}

void Mixer::mixStream(StreamVoice& v, float* out, std::size_t frames) {
    // A stream short of samples plays what it has; the rest of the slice is silent.
    const std::size_t n = std::min(frames, v.queue.size() / 2);
    auto it = v.queue.begin();
    for (std::size_t i = 0; i < 2 * n; ++i, ++it) out[i] += *it * kScale;
    v.queue.erase(v.queue.begin(), it);
    v.played += n;
}

void Mixer::mix(float* out, std::size_t frames) {
    std::erase_if(events_, [&](EventVoice& v) { return !mixEvent(v, out, frames); });
    for (auto& s : streams_) mixStream(s, out, frames);
}

}  // namespace swf::sound
