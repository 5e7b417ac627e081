#include "control/movie_audio.h"

#include <algorithm>

#include "control/sound_output.h"

namespace control {

namespace {

// Ticks a streaming sound may stand still before the frame clock takes over again.
constexpr int kStuckTicks = 12;

}  // namespace

bool MovieAudio::hasSound(const swf::Movie& movie) {
    for (const auto& [id, definition] : movie.dictionary.entries())
        if (std::holds_alternative<swf::SoundDefinition>(definition)) return true;
    for (const swf::Frame& frame : movie.timeline.frames)
        for (const swf::ControlTag& tag : frame.tags)
            if (std::holds_alternative<swf::SoundStreamHead>(tag)) return true;
    return false;
}

MovieAudio::MovieAudio(swf::Player& player, std::shared_ptr<const swf::Movie> movie) {
    SoundOutput& output = SoundOutput::shared();
    if (!output.open()) {
        problem_ = output.problem().empty() ? "no sound device" : output.problem();
        return;
    }
    sound_ = std::make_shared<swf::sound::MovieSound>(std::move(movie));
    timeline_ = std::make_unique<swf::sound::SoundTimeline>(player, sound_);
    output.add(sound_);
}

MovieAudio::~MovieAudio() {
    if (sound_) SoundOutput::shared().remove(sound_.get());
}

std::optional<std::string> MovieAudio::soundOff() const {
    if (timeline_) return std::nullopt;
    return problem_;
}

int MovieAudio::stepsDue(int clockDue, int maxCatchUp) {
    if (!timeline_) return clockDue;
    const auto latency =
        static_cast<std::uint64_t>(SoundOutput::kAheadFrames + SoundOutput::kDeviceFrames);
    const std::optional<int> heard = timeline_->soundFrame(latency);
    if (!heard) {
        lastSoundFrame_.reset();
        return clockDue;
    }
    stuckTicks_ = heard == lastSoundFrame_ && clockDue > 0 ? stuckTicks_ + 1 : 0;
    lastSoundFrame_ = heard;
    if (stuckTicks_ > kStuckTicks) return clockDue;
    return timeline_->stepsDue(clockDue, maxCatchUp, latency);
}

void MovieAudio::afterStep() {
    if (timeline_) timeline_->topUp();
}

void MovieAudio::stopAll() {
    if (timeline_) timeline_->stopAll();
}

}  // namespace control
