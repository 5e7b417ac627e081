/*
 * Ties playing voices and running file loads to the script objects waiting on them, and turns
 * their outcomes into handler calls. A voice goes from started to deliverFinished, a load from
 * loadFile to fileNews. Each path drops its map entry before scripts run, so handlers may start
 * new sounds or loads. While an entry exists, trace keeps its object alive.
 */
#include "swf/script/script_sounds.h"

#include "swf/script/vm.h"

namespace swf::script {

namespace {

// Voices followed before those that were stopped (and so will never finish) are let go.
constexpr std::size_t kFollowedBeforeSweep = 256;
// Files one movie may load at once; a load beyond fails at once.
constexpr std::size_t kMaxFilesLoading = 64;

}  // namespace

void ScriptSounds::started(std::uint64_t voice, Object* sound, const PlayerSounds& sounds) {
    if (!voice) return;
    // At 256 entries, voices without a position are dropped; those still playing stay, so the map
    // may grow past that.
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
        // The erased entry no longer marks the object, so this root holds it through both calls.
        Vm::Rooted keep(vm, Value::object(sound));
        if (auto* ending = dynamic_cast<SoundEnding*>(sound)) ending->soundEnded();
        ran |= vm.callMethod(sound, "onSoundComplete");
    }
    return ran;
}

std::shared_ptr<SoundFile> ScriptSounds::loadFile(Object* sound, const std::string& url,
                                                  bool streaming) {
    if (!loader_) return nullptr;
    // An object has at most one load. Ending the old one before the limit check frees its slot, so
    // with 64 running an object can still replace its own.
    for (auto it = files_.begin(); it != files_.end(); ++it) {
        if (it->second.sound != sound) continue;
        loader_->cancelSoundFile(it->first);
        it->second.file->bytes->finish();
        files_.erase(it);
        break;
    }
    auto file = std::make_shared<SoundFile>();
    file->streaming = streaming;
    const int id = files_.size() < kMaxFilesLoading ? loader_->loadSoundFile(url) : 0;
    // The file comes back already ended with ok false, and is not entered in files_.
    if (!id) {
        file->ended = true;
        file->bytes->finish();
        return file;
    }
    files_[id] = {sound, file};
    return file;
}

void ScriptSounds::fileNews(Vm& vm, int id, const SoundFileNews& news) {
    auto it = files_.find(id);
    // News of a cancelled load finds no entry and is ignored.
    if (it == files_.end()) return;
    Object* sound = it->second.sound;
    // A copy, because erasing the entry below destroys its pointer.
    const std::shared_ptr<SoundFile> file = it->second.file;
    Vm::Rooted keep(vm, Value::object(sound));
    file->bytes->append(news.bytes);
    file->loaded = static_cast<std::int64_t>(file->bytes->size());
    file->total = news.total >= 0 ? news.total : file->total;
    file->durationMs = news.durationMs;
    if (news.end != SoundFileNews::End::More) {
        file->ended = true;
        file->ok = news.end == SoundFileNews::End::Loaded;
        // The bytes received replace the announced size: 5000 announced and 4800 received gives a
        // total of 4800.
        if (file->ok) file->total = file->loaded;
        file->bytes->finish();
        files_.erase(it);
    }
    // Tags merge into an existing id3 object, and onID3 runs before onLoad when one piece of news
    // brings both.
    if (!news.id3.empty()) {
        Object* tags = vm.getMember(Value::object(sound), vm.intern("id3")).objectOrNull();
        if (!tags) {
            tags = vm.newObject();
            vm.setMember(sound, vm.intern("id3"), Value::object(tags));
        }
        Vm::Rooted keepTags(vm, Value::object(tags));
        for (const auto& [name, value] : news.id3)
            vm.setMember(tags, vm.intern(name), Value::string(vm.newString(value)));
        vm.callMethod(sound, "onID3");
    }
    if (file->ended) {
        const Value ok = Value::boolean(file->ok);
        vm.callMethod(sound, "onLoad", std::span<const Value>(&ok, 1));
    }
}

void ScriptSounds::trace(Tracer& t) const {
    for (const auto& [voice, sound] : byVoice_) t.mark(sound);
    for (const auto& [id, loading] : files_) t.mark(loading.sound);
}

}  // namespace swf::script
