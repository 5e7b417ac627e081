#include "swf/script/script_sounds.h"

#include "swf/script/vm.h"

namespace swf::script {

namespace {

// Voices followed before those that were stopped (and so will never finish) are let go.
constexpr std::size_t kFollowedBeforeSweep = 256;

}  // namespace

void ScriptSounds::started(std::uint64_t voice, Object* sound, const PlayerSounds& sounds) {
    if (!voice) return;
    if (byVoice_.size() >= kFollowedBeforeSweep)
        std::erase_if(byVoice_, [&](const auto& e) { return !sounds.positionMs(e.first); });
    byVoice_[voice] = sound;
}

bool ScriptSounds::deliverFinished(Vm& vm, PlayerSounds& sounds) {
    if (byVoice_.empty()) return false;
    bool ran = false;
    for (std::uint64_t voice : sounds.takeFinished()) {
        auto it = byVoice_.find(voice);
        if (it == byVoice_.end()) continue;
        Object* sound = it->second;
        byVoice_.erase(it);
        Vm::Rooted keep(vm, Value::object(sound));
        ran |= vm.callMethod(sound, "onSoundComplete");
    }
    return ran;
}

void ScriptSounds::trace(Tracer& t) const {
    for (const auto& [voice, sound] : byVoice_) t.mark(sound);
}

}  // namespace swf::script
