#include "swf/sound/sound_timeline.h"

#include "swf/player/movie_clip.h"

#include <algorithm>
#include <cmath>

namespace swf::sound {

namespace {

constexpr double kLeadSeconds = 0.25;
// Voices the player's side follows at most; a start beyond them plays nothing (the mixer has
// far fewer voices anyway).
constexpr std::size_t kMaxVoices = 256;

bool hasBlock(std::span<const ControlTag> tags) {
    return std::any_of(tags.begin(), tags.end(), [](const ControlTag& t) {
        return std::holds_alternative<SoundStreamBlock>(t);
    });
}

const SoundStreamBlock* blockOf(const Frame& frame) {
    for (const ControlTag& t : frame.tags)
        if (const auto* b = std::get_if<SoundStreamBlock>(&t)) return b;
    return nullptr;
}

double playableRate(double fps) {
    return std::isfinite(fps) && fps >= 1 ? std::min(fps, 120.0) : 12.0;
}

// Calls `f` for every clip instance from `list` down.
template <class F>
void forEachClip(const DisplayList& list, F&& f) {
    for (const DisplayObject& object : list) {
        if (object.clip()) f(object);
        if (const DisplayList* children = object.children()) forEachClip(*children, f);
    }
}

// The timeline whose movie an instance's characters come from: its own, or its parent's.
const MovieClip* timelineOf(const DisplayObject* o) {
    for (; o; o = o->parent())
        if (o->clip()) return o->clip();
    return nullptr;
}

}  // namespace

SoundTimeline::SoundTimeline(Player& player, std::shared_ptr<MovieSound> sound)
    : player_(player),
      sound_(std::move(sound)),
      leadFrames_(std::max(
          2, static_cast<int>(std::ceil(kLeadSeconds * playableRate(player.frameRate()))))),
      framesPerTick_(kOutputRate / playableRate(player.frameRate())) {
    if (const DisplayObject* root = player_.level(0)) rootId_ = root->id;
    player_.addMediaObserver(this);
    player_.sounds().setControl(this);
    forEachClip(player_.levels(), [&](const DisplayObject& clip) {
        const auto frames = clip.clip()->frames();
        const int frame = clip.currentFrame();
        if (frame >= 1 && frame <= static_cast<int>(frames.size()))
            frameEntered(clip, frame, FrameEntry::Jumped,
                         frames[static_cast<std::size_t>(frame - 1)].tags);
    });
}

SoundTimeline::~SoundTimeline() {
    if (player_.sounds().control() == this) player_.sounds().setControl(nullptr);
    player_.removeMediaObserver(this);
}

void SoundTimeline::startEvents(const DisplayObject& clip, std::span<const ControlTag> tags) {
    for (const ControlTag& t : tags) {
        const auto* start = std::get_if<StartSound>(&t);
        if (!start) continue;
        std::optional<std::uint16_t> id = start->soundId;
        if (!id && !start->className.empty() && clip.clip())
            id = clip.clip()->exportedCharacter(start->className, false);
        if (id) player_.sounds().start(&clip, {*id, start->info, 0, nullptr});
    }
}

VoiceGain SoundTimeline::gainFor(const DisplayObject* owner) const {
    const SoundTransform t = player_.sounds().effective(owner);
    const double v = t.volume / 100 / 100;
    return {static_cast<float>(t.ll * v), static_cast<float>(t.lr * v),
            static_cast<float>(t.rr * v), static_cast<float>(t.rl * v)};
}

void SoundTimeline::forgetEnded() {
    std::erase_if(voices_, [&](const auto& v) { return !sound_->voicePosition(v.first); });
}

void SoundTimeline::startSound(std::uint64_t voice, const DisplayObject* owner,
                               const SoundStart& start) {
    // The sound comes from the dictionary of the movie the owner belongs to (a movie loaded
    // into a clip has its own), or is a file a script loaded.
    const MovieClip* timeline = timelineOf(owner);
    SoundOwner from;
    const SoundDefinition* def = nullptr;
    if (timeline && &timeline->movie() != &player_.movie()) {
        from = {timeline->sharedMovie(), timeline->movieSerial()};
        def = timeline->movie().dictionary.get<SoundDefinition>(start.soundId);
    } else if (!start.loaded) {
        def = player_.definitionAs<SoundDefinition>(start.soundId);
    }
    if (!def && !start.loaded) return;
    SoundInfo info = start.info;
    if (start.offsetSeconds > 0) {
        // Each loop begins at the offset.
        const double at = std::min(start.offsetSeconds * kOutputRate, 4.0e9);
        info.inPoint = std::max(info.inPoint.value_or(0), static_cast<std::uint32_t>(at));
    }
    if (info.syncStop && !start.loaded) {
        sound_->startSound(def, info, 0, {}, from);
        std::erase_if(voices_, [&](const auto& v) {
            return v.second.soundId == start.soundId && v.second.movieSerial == from.serial;
        });
        return;
    }
    if (voices_.size() >= kMaxVoices) forgetEnded();
    if (voices_.size() >= kMaxVoices) return;
    const VoiceGain gain = gainFor(owner);
    const std::uint64_t serial = from.serial;
    const bool started = start.loaded ? sound_->startLoaded(start.loaded, info, voice, gain)
                                      : sound_->startSound(def, info, voice, gain, std::move(from));
    if (started)
        voices_[voice] = {owner ? owner->handle() : InstanceHandle{}, start.soundId, serial, gain};
}

void SoundTimeline::stopSounds(const DisplayObject* owner, std::optional<std::uint16_t> soundId) {
    std::erase_if(voices_, [&](const auto& entry) {
        const Voice& v = entry.second;
        if (soundId && v.soundId != *soundId) return false;
        bool inTree = !owner;
        for (const DisplayObject* o = player_.find(v.owner); o && !inTree; o = o->parent())
            inTree = o == owner;
        if (inTree) sound_->stopVoice(entry.first);
        return inTree;
    });
}

void SoundTimeline::stopVoice(std::uint64_t voice) {
    if (voices_.erase(voice)) sound_->stopVoice(voice);
}

void SoundTimeline::transformsChanged() {
    for (auto& [id, v] : voices_) {
        if (v.owner && !player_.find(v.owner)) continue;  // its clip has gone: as it was
        const VoiceGain g = gainFor(player_.find(v.owner));
        if (g == v.gain) continue;
        v.gain = g;
        sound_->setVoiceGain(id, g);
    }
    for (auto& [id, s] : streams_) {
        const VoiceGain g = gainFor(s.clip);
        if (g == s.gain) continue;
        s.gain = g;
        if (s.active) sound_->setStreamGain(s.clip->id, g);
    }
}

std::optional<double> SoundTimeline::positionMs(std::uint64_t voice) const {
    const auto at = sound_->voicePosition(voice);
    if (!at) return std::nullopt;
    return static_cast<double>(*at) * 1000 / kOutputRate;
}

std::vector<std::uint64_t> SoundTimeline::takeFinished() {
    std::vector<std::uint64_t> done = sound_->takeFinished();
    for (std::uint64_t v : done) voices_.erase(v);
    return done;
}

void SoundTimeline::buttonSound(const DisplayObject& button, const ButtonSound& sound) {
    // As the button's own: its clip tree's volume and pan shape it.
    player_.sounds().start(&button, {sound.soundId, sound.info, 0, nullptr});
}

const SoundStreamHead* SoundTimeline::headFor(Stream& s, int frame) {
    // The head is read from the clip's frames up to this one: a goto can land past it.
    const auto frames = s.clip->clip()->frames();
    const int upTo = std::min<int>(frame, static_cast<int>(frames.size()));
    for (; s.headScanned < upTo; ++s.headScanned) {
        for (const ControlTag& t : frames[static_cast<std::size_t>(s.headScanned)].tags)
            if (const auto* h = std::get_if<SoundStreamHead>(&t)) s.head = *h;
    }
    return s.head ? &*s.head : nullptr;
}

void SoundTimeline::startStream(Stream& s, int frame) {
    const SoundStreamHead* head = headFor(s, frame);
    if (!head) return;
    // From the first block when no frame before this one has one.
    const auto frames = s.clip->clip()->frames();
    bool first = true;
    for (int f = 1; f < frame && first; ++f)
        if (blockOf(frames[static_cast<std::size_t>(f - 1)])) first = false;
    s.gain = gainFor(s.clip);
    sound_->streamStart(s.clip->id, *head, first, s.gain);
    s.active = true;
    s.startFrame = frame;
    s.expected = frame + 1;
    s.nextToSend = frame;
    topUp(s);
}

void SoundTimeline::stopStream(Stream& s) {
    if (!s.active) return;
    sound_->streamStop(s.clip->id);
    s.active = false;
}

void SoundTimeline::topUp(Stream& s) {
    if (!s.active) return;
    const MovieClip* clip = s.clip->clip();
    const auto frames = clip->frames();
    const int available = std::min<int>(clip->framesAvailable(), static_cast<int>(frames.size()));
    const int until = std::min(available, s.expected - 1 + leadFrames_);
    for (; s.nextToSend <= until; ++s.nextToSend) {
        const SoundStreamBlock* block = blockOf(frames[static_cast<std::size_t>(s.nextToSend - 1)]);
        sound_->streamFrame(s.clip->id, block ? block->data : std::vector<std::uint8_t>{});
    }
}

void SoundTimeline::topUp() {
    for (auto& [id, s] : streams_) topUp(s);
    if (voices_.size() > kMaxVoices / 2) forgetEnded();
}

void SoundTimeline::frameEntered(const DisplayObject& clip, int frame, FrameEntry how,
                                 std::span<const ControlTag> tags) {
    startEvents(clip, tags);
    auto it = streams_.find(clip.id);
    if (it == streams_.end()) {
        if (!hasBlock(tags)) return;  // no stream here (yet)
        it = streams_.emplace(clip.id, Stream{}).first;
        it->second.clip = &clip;
    }
    Stream& s = it->second;
    if (s.active && how == FrameEntry::Played && frame == s.expected) {
        ++s.expected;
        topUp(s);
        return;
    }
    stopStream(s);
    if (hasBlock(tags) && clip.isPlaying()) startStream(s, frame);
}

void SoundTimeline::playingChanged(const DisplayObject& clip, bool playing) {
    auto it = streams_.find(clip.id);
    if (it != streams_.end() && !playing) stopStream(it->second);
}

void SoundTimeline::instanceRemoved(const DisplayObject& instance) {
    auto it = streams_.find(instance.id);
    if (it == streams_.end()) return;
    stopStream(it->second);
    streams_.erase(it);
}

void SoundTimeline::stopAll() {
    for (auto& [id, s] : streams_) s.active = false;
    voices_.clear();
    sound_->stopAll();
}

std::optional<int> SoundTimeline::soundFrame(std::uint64_t latencyFrames) const {
    auto it = streams_.find(rootId_);
    if (it == streams_.end() || !it->second.active) return std::nullopt;
    const Stream& s = it->second;
    // Past the frames sent the stream has nothing more to say: the frame clock takes over.
    if (s.nextToSend > static_cast<int>(s.clip->clip()->frames().size()) &&
        player_.currentFrame() >= s.nextToSend - 1)
        return std::nullopt;
    const auto played = sound_->streamPlayed(s.clip->id);
    if (!played) return std::nullopt;
    const double heard = static_cast<double>(*played > latencyFrames ? *played - latencyFrames : 0);
    return s.startFrame + static_cast<int>(heard / framesPerTick_);
}

int SoundTimeline::stepsDue(int clockDue, int maxCatchUp, std::uint64_t latencyFrames) const {
    const std::optional<int> target = soundFrame(latencyFrames);
    if (!target) return clockDue;
    return std::clamp(*target - player_.currentFrame(), 0, maxCatchUp);
}

}  // namespace swf::sound
