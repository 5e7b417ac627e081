/*
 * Carries sound commands from the player's thread to the mixing thread and brings playing
 * positions back. The player's calls put commands in pending_ under the mutex; render swaps that
 * list out, applies it without the lock, mixes, then takes the lock again to publish stream
 * counts, voice positions and finished voices. The clips, stream decoders and mixer belong to the
 * mixing side and have no lock, so they must be touched from render alone.
 */
#include "swf/sound/movie_sound.h"

#include <algorithm>
#include <utility>

namespace swf::sound {

MovieSound::MovieSound(std::shared_ptr<const Movie> movie, MovieSoundLimits limits)
    : movie_(std::move(movie)), limits_(limits), mixer_(limits.mixer) {}

namespace {

// Finished voices the player's side has not taken are forgotten past this many.
constexpr std::size_t kMaxFinished = 1024;

}  // namespace

bool MovieSound::push(Command c) {
    std::lock_guard lock(mutex_);
    if (pending_.size() >= limits_.maxPendingCommands) {
        ++dropped_;
        return false;
    }
    if (const auto* start = std::get_if<Start>(&c); start && start->voice)
        voicesPushed_ = std::max(voicesPushed_, start->voice);
    pending_.push_back(std::move(c));
    return true;
}

bool MovieSound::startSound(const SoundDefinition* definition, const SoundInfo& info,
                            std::uint64_t voice, VoiceGain gain, SoundOwner owner) {
    // The command holds a bare definition pointer, so the movie owning it has to live at least
    // until apply: movie_ sees to that for its own sounds, owner.movie for others.
    return definition && push(Start{definition, info, voice, gain, std::move(owner), nullptr});
}

bool MovieSound::startLoaded(std::shared_ptr<const LoadedSound> file, const SoundInfo& info,
                             std::uint64_t voice, VoiceGain gain) {
    return file && push(Start{nullptr, info, voice, gain, {}, std::move(file)});
}

void MovieSound::stopSound(std::uint16_t soundId, std::uint64_t movieSerial) {
    push(StopSound{soundKey(movieSerial, soundId)});
}

void MovieSound::stopVoice(std::uint64_t voice) {
    push(StopVoice{voice});
}

void MovieSound::setVoiceGain(std::uint64_t voice, VoiceGain gain) {
    push(VoiceGainChange{voice, gain});
}

std::optional<std::size_t> MovieSound::voicePosition(std::uint64_t voice) const {
    std::lock_guard lock(mutex_);
    if (auto it = voices_.find(voice); it != voices_.end()) return it->second;
    // Voices above voicesSettled_ are queued but not applied. With 5 settled and 7 pushed, voice 6
    // gives 0, while 5, if absent from voices_, has ended or never started. This needs ids that
    // grow.
    if (voice > voicesSettled_ && voice <= voicesPushed_) return 0;  // not mixed yet
    return std::nullopt;
}

std::vector<std::uint64_t> MovieSound::takeFinished() {
    std::lock_guard lock(mutex_);
    return std::exchange(finished_, {});
}

void MovieSound::streamStart(std::uint64_t key, const SoundStreamHead& head, bool fromFirstBlock,
                             VoiceGain gain) {
    push(StreamStart{key, head, fromFirstBlock, gain});
}

void MovieSound::setStreamGain(std::uint64_t key, VoiceGain gain) {
    push(StreamGainChange{key, gain});
}

void MovieSound::streamFrame(std::uint64_t key, std::vector<std::uint8_t> block) {
    push(StreamFrame{key, std::move(block)});
}

void MovieSound::streamStop(std::uint64_t key) {
    std::lock_guard lock(mutex_);
    played_.erase(key);
    // Queued even past the command limit, unlike commands that go through push, so that a full
    // list can't leave a stream playing.
    pending_.push_back(StreamStop{key});
}

void MovieSound::stopAll() {
    std::lock_guard lock(mutex_);
    // Everything queued before is moot.
    pending_.clear();
    played_.clear();
    voices_.clear();
    // Voices whose start was just dropped will never be mixed; settling them makes voicePosition
    // give none instead of 0.
    voicesSettled_ = voicesPushed_;
    stopAllPending_ = true;
}

void MovieSound::setVolume(float volume) {
    std::lock_guard lock(mutex_);
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

std::optional<std::uint64_t> MovieSound::streamPlayed(std::uint64_t key) const {
    std::lock_guard lock(mutex_);
    auto it = played_.find(key);
    if (it == played_.end()) return std::nullopt;
    return it->second;
}

std::uint64_t MovieSound::droppedCommands() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

std::shared_ptr<SoundClip> MovieSound::clipFor(const SoundDefinition& definition,
                                               std::uint64_t serial) {
    const SoundKey key = soundKey(serial, definition.id);
    auto it = clips_.find(key);
    if (it != clips_.end()) return it->second;
    // A frame counts 4 bytes: two 16-bit samples. The sum is checked before the new clip is added,
    // and clips still playing stay, so the cache may pass the limit.
    std::size_t bytes = 0;
    for (const auto& [id, clip] : clips_) bytes += clip->length() * 4;
    if (bytes > limits_.maxCachedBytes) {
        // Forget the decoded sounds no voice plays; they decode again when started again.
        std::erase_if(clips_, [](const auto& entry) { return entry.second.use_count() == 1; });
    }
    auto clip = std::make_shared<SoundClip>(definition, limits_.clip);
    clips_.emplace(key, clip);
    return clip;
}

std::shared_ptr<SoundClip> MovieSound::clipFor(const std::shared_ptr<const LoadedSound>& file) {
    // A file no voice plays and no one else holds will never be started again.
    std::erase_if(fileClips_, [](const auto& entry) {
        return entry.second.use_count() == 1 && entry.second->file().use_count() == 1;
    });
    auto& clip = fileClips_[file.get()];
    if (!clip) clip = std::make_shared<SoundClip>(file, limits_.clip);
    return clip;
}

void MovieSound::apply(Command& command) {
    if (auto* s = std::get_if<Start>(&command)) {
        std::shared_ptr<SoundClip> clip;
        SoundKey key = 0;
        if (s->file) {
            clip = clipFor(s->file);
            // Each start gets a fresh key from 2^63 up, so starts of one file never count as the
            // same sound for the no-multiple flag.
            key = nextFileKey_++;
        } else {
            key = soundKey(s->owner.serial, s->definition->id);
            if (!s->info.syncStop) clip = clipFor(*s->definition, s->owner.serial);
        }
        mixer_.startSound(std::move(clip), key, s->info, s->voice, s->gain);
        // Set even if the mixer refused the sound, so that its voice counts as settled and not as
        // still waiting.
        applied_ = std::max(applied_, s->voice);
        s->owner.movie.reset();  // the definition has been read: the movie may go
    } else if (auto* stop = std::get_if<StopSound>(&command)) {
        mixer_.stopSound(stop->key);
    } else if (auto* stopVoice = std::get_if<StopVoice>(&command)) {
        mixer_.stopVoice(stopVoice->voice);
    } else if (auto* gain = std::get_if<VoiceGainChange>(&command)) {
        mixer_.setVoiceGain(gain->voice, gain->gain);
    } else if (auto* start = std::get_if<StreamStart>(&command)) {
        // A restart under the same key first drops the old queue and decoder: emplace would keep
        // an existing entry, and the played count must begin at 0 again. setStreamGain then makes
        // the mixer's voice.
        mixer_.stopStream(start->key);
        streams_.erase(start->key);
        streams_.emplace(start->key, StreamSound(start->head, start->fromFirstBlock,
                                                 movie_->header.frameRate()));
        mixer_.setStreamGain(start->key, start->gain);
    } else if (auto* streamGain = std::get_if<StreamGainChange>(&command)) {
        // The mixer makes a voice for an unknown key, so a late change for a stopped stream would
        // take up a stream slot.
        if (streams_.count(streamGain->key))
            mixer_.setStreamGain(streamGain->key, streamGain->gain);
    } else if (auto* frame = std::get_if<StreamFrame>(&command)) {
        auto it = streams_.find(frame->key);
        if (it == streams_.end()) return;
        streamOut_.clear();
        it->second.frame(frame->block, streamOut_);
        mixer_.queueStream(frame->key, streamOut_.data(), streamOut_.size() / 2);
    } else if (auto* end = std::get_if<StreamStop>(&command)) {
        mixer_.stopStream(end->key);
        streams_.erase(end->key);
    }
}

void MovieSound::render(float* out, std::size_t frames) {
    float volume;
    bool stopAll;
    {
        std::lock_guard lock(mutex_);
        // applying_ is empty here, so the swap hands the player an empty list and keeps the lock
        // short; decoding happens outside it.
        applying_.swap(pending_);
        volume = volume_;
        stopAll = stopAllPending_;
        stopAllPending_ = false;
    }
    // Comes before the commands: stopAll emptied the list, so whatever is in it now was asked for
    // afterwards and must still be applied.
    if (stopAll) {
        mixer_.stopAll();
        streams_.clear();
    }
    for (auto& c : applying_) apply(c);
    applying_.clear();

    // Mixed apart so that the volume scales this movie's sound and not what out already holds.
    scratch_.assign(2 * frames, 0.0f);
    mixer_.mix(scratch_.data(), frames);
    for (std::size_t i = 0; i < 2 * frames; ++i) out[i] += scratch_[i] * volume;

    std::lock_guard lock(mutex_);
    for (auto& [key, played] : played_) played = mixer_.streamPlayed(key);
    for (const auto& [key, stream] : streams_) played_.try_emplace(key, mixer_.streamPlayed(key));
    voices_.clear();
    mixer_.forEachVoice([&](std::uint64_t voice, std::size_t at) { voices_.emplace(voice, at); });
    // A stop of everything since this render began settled the voices it dropped already.
    voicesSettled_ = std::max(voicesSettled_, applied_);
    for (std::uint64_t voice : mixer_.takeFinished())
        if (finished_.size() < kMaxFinished) finished_.push_back(voice);
}

}  // namespace swf::sound
