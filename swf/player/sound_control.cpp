#include "swf/player/sound_control.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "swf/player/display_list.h"

namespace swf {

namespace {

// Starts the first frame may leave waiting, and transforms kept before the ones of instances
// gone are forgotten.
constexpr std::size_t kMaxWaiting = 64;
constexpr std::size_t kTransformsBeforeSweep = 512;

}  // namespace

SoundTransform SoundTransform::after(const SoundTransform& inner) const {
    // Row by column, in percent: this (outer) times inner.
    SoundTransform t;
    t.volume = volume * inner.volume / 100;
    t.ll = (ll * inner.ll + lr * inner.rl) / 100;
    t.lr = (ll * inner.lr + lr * inner.rr) / 100;
    t.rl = (rl * inner.ll + rr * inner.rl) / 100;
    t.rr = (rl * inner.lr + rr * inner.rr) / 100;
    return t;
}

void PlayerSounds::setControl(SoundControl* control) {
    control_ = control;
    if (!control_) return;
    for (const Waiting& w : std::exchange(waiting_, {}))
        control_->startSound(w.voice, registry_.find(w.owner), w.start);
}

std::uint64_t PlayerSounds::start(const DisplayObject* owner, const SoundStart& start) {
    const std::uint64_t voice = nextVoice_++;
    if (control_) {
        control_->startSound(voice, owner, start);
    } else {
        if (waiting_.size() >= kMaxWaiting) return 0;
        waiting_.push_back({voice, owner ? owner->handle() : InstanceHandle{}, start});
    }
    return voice;
}

void PlayerSounds::stop(const DisplayObject* owner, std::optional<std::uint16_t> soundId) {
    std::erase_if(waiting_, [&](const Waiting& w) {
        if (soundId && w.start.soundId != *soundId) return false;
        if (!owner) return true;
        for (const DisplayObject* o = registry_.find(w.owner); o; o = o->parent())
            if (o == owner) return true;
        return false;
    });
    if (control_) control_->stopSounds(owner, soundId);
}

void PlayerSounds::stopVoice(std::uint64_t voice) {
    std::erase_if(waiting_, [&](const Waiting& w) { return w.voice == voice; });
    if (control_) control_->stopVoice(voice);
}

void PlayerSounds::stopAll() {
    waiting_.clear();
    if (control_) control_->stopAll();
}

std::optional<double> PlayerSounds::positionMs(std::uint64_t voice) const {
    for (const Waiting& w : waiting_)
        if (w.voice == voice) return 0;
    return control_ ? control_->positionMs(voice) : std::nullopt;
}

std::vector<std::uint64_t> PlayerSounds::takeFinished() {
    return control_ ? control_->takeFinished() : std::vector<std::uint64_t>{};
}

SoundTransform PlayerSounds::transform(const DisplayObject* owner) const {
    if (!owner) return movie_;
    auto it = transforms_.find(owner->id);
    return it == transforms_.end() ? SoundTransform{} : it->second.transform;
}

void PlayerSounds::setTransform(const DisplayObject* owner, const SoundTransform& transform) {
    // Levels beyond what any speaker can give are no use, and would overflow the mix.
    auto bound = [](double v) { return std::isfinite(v) ? std::clamp(v, -10000.0, 10000.0) : 0; };
    SoundTransform t{bound(transform.volume), bound(transform.ll), bound(transform.lr),
                     bound(transform.rr), bound(transform.rl)};
    if (!owner) {
        movie_ = t;
    } else {
        if (transforms_.size() >= kTransformsBeforeSweep)
            std::erase_if(transforms_,
                          [&](const auto& e) { return !registry_.find(e.second.handle); });
        transforms_[owner->id] = {owner->handle(), t};
    }
    if (control_) control_->transformsChanged();
}

SoundTransform PlayerSounds::effective(const DisplayObject* owner) const {
    SoundTransform t;
    for (const DisplayObject* o = owner; o; o = o->parent())
        if (auto it = transforms_.find(o->id); it != transforms_.end())
            t = it->second.transform.after(t);
    return movie_.after(t);
}

}  // namespace swf
