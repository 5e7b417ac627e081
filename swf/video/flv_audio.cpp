#include "swf/video/flv_audio.h"

#include <algorithm>

#include "swf/sound/movie_sound.h"

namespace swf::video {

namespace {

constexpr double kLeadMs = 250;
// Tags kept: hours of any real stream; a file of millions of tiny tags stops there.
constexpr std::size_t kMaxTags = std::size_t{1} << 20;
constexpr double kOutputRate = 44100;
constexpr int kMp3 = 2, kAac = 10;

int formatOf(const std::vector<std::uint8_t>& body) {
    return body.empty() ? -1 : body[0] >> 4;
}

// A SWF stream head for the tag's flags: the same bits as a DefineSound's.
SoundStreamHead headOf(std::uint8_t flags) {
    SoundStreamHead h;
    h.format = std::uint8_t(flags >> 4);
    h.rateCode = std::uint8_t((flags >> 2) & 3);
    h.is16Bit = flags & 2;
    h.stereo = flags & 1;
    h.playbackRateCode = h.rateCode;
    h.playback16Bit = h.is16Bit;
    h.playbackStereo = h.stereo;
    return h;
}

}  // namespace

FlvAudio::FlvAudio(std::shared_ptr<sound::MovieSound> sound, std::uint64_t key,
                   std::uint64_t latencyFrames, std::size_t maxBytes)
    : sound_(std::move(sound)), key_(key), latency_(latencyFrames), maxBytes_(maxBytes) {}

FlvAudio::~FlvAudio() {
    stop();
}

bool FlvAudio::add(std::uint32_t timestamp, std::span<const std::uint8_t> body) {
    if (body.size() < 2) return true;
    if (bytes_ + body.size() > maxBytes_ || tags_.size() >= kMaxTags) return false;
    bytes_ += body.size();
    // Kept in order of time, so that a seek finds its place.
    if (!tags_.empty()) timestamp = std::max(timestamp, tags_.back().timestamp);
    tags_.push_back({timestamp, {body.begin(), body.end()}});
    return true;
}

void FlvAudio::start(double ms) {
    stop();
    auto it = std::lower_bound(tags_.begin(), tags_.end(), ms,
                               [](const Tag& t, double at) { return t.timestamp < at; });
    if (it == tags_.end()) {
        // Nothing to sound yet: the first tag to come starts it.
        next_ = tags_.size();
        startMs_ = ms;
        sounding_ = true;
        return;
    }
    next_ = std::size_t(it - tags_.begin());
    startMs_ = it->timestamp;
    sounding_ = true;
}

void FlvAudio::stop() {
    if (sounding_ && sound_) sound_->streamStop(key_);
    sounding_ = false;
    started_ = false;
}

void FlvAudio::pump(double clockMs) {
    if (!sounding_ || !sound_) return;
    while (next_ < tags_.size() && tags_[next_].timestamp < clockMs + kLeadMs) {
        const Tag& tag = tags_[next_];
        if (!started_) {
            sound_->streamStart(key_, headOf(tag.body[0]), true);
            started_ = true;
            startMs_ = tag.timestamp;
            // AAC's configuration, sent before the first frame played (a seek lands past it).
            if (formatOf(tag.body) == kAac && tag.body[1] != 0) {
                for (std::size_t i = next_; i-- > 0;) {
                    if (formatOf(tags_[i].body) == kAac && tags_[i].body[1] == 0) {
                        sound_->streamFrame(key_, {tags_[i].body.begin() + 1, tags_[i].body.end()});
                        break;
                    }
                }
            }
        }
        std::vector<std::uint8_t> block;
        if (formatOf(tag.body) == kMp3) block.assign(4, 0);  // no sample or seek counts
        block.insert(block.end(), tag.body.begin() + 1, tag.body.end());
        sound_->streamFrame(key_, std::move(block));
        ++next_;
    }
}

std::optional<double> FlvAudio::heardMs() const {
    if (!sounding_ || !started_ || !sound_) return std::nullopt;
    const std::optional<std::uint64_t> played = sound_->streamPlayed(key_);
    if (!played || *played <= latency_) return std::nullopt;
    return startMs_ + double(*played - latency_) * 1000 / kOutputRate;
}

}  // namespace swf::video
