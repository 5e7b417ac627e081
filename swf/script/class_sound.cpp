// Sound: a script's handle on the sounds of a clip tree (new Sound(clip)) or of the whole movie
// (new Sound()). attachSound picks a sound the movie exports by linkage name; start plays it
// (from an offset in seconds, a number of times), stop stops the tree's sounds or those of one
// name. Volume, pan and transform belong to the clip, not to the object: every Sound of the
// same clip sees the same ones, and they shape every sound of its tree, timeline sounds and
// streams too. position, duration and onSoundComplete follow the last sound this object
// started. loadSound fetches an MP3 file (through the host, under the movie's loading rules):
// a streaming one plays at once, as far as it has come; an event one waits for start() once
// onLoad(true) has told that it is all in; getBytesLoaded, getBytesTotal, duration and id3
// (with onID3) follow the file as it arrives.

#include <algorithm>
#include <cmath>

#include "swf/player/display_list.h"
#include "swf/player/movie_clip.h"
#include "swf/player/player.h"
#include "swf/script/builtins.h"
#include "swf/script/clip_ref.h"
#include "swf/script/native_args.h"
#include "swf/script/script_engine.h"

namespace swf::script {

namespace {

class SoundObject : public Object, public SoundEnding {
  public:
    SoundObject(Object* proto, ScriptEngine* e, std::optional<InstanceHandle> t)
        : Object(proto, ObjectClass::Native), engine(e), target(t) {}

    ScriptEngine* engine;                  // null: no movie behind it, and it does nothing
    std::optional<InstanceHandle> target;  // none: the whole movie
    std::optional<std::uint16_t> soundId;  // the attached sound
    std::shared_ptr<SoundFile> file;       // or the loaded one
    double durationMs = 0;
    std::uint64_t voice = 0;  // the last sound it started
    double positionMs = 0;    // where that sound was when last asked, or stopped

    Player* player() const { return engine ? engine->player() : nullptr; }
    // The clip whose tree it steers (null for the whole movie); false once that clip has gone.
    bool owner(const DisplayObject*& out) const {
        Player* p = player();
        if (!p) return false;
        out = target ? p->find(*target) : nullptr;
        return !target || out;
    }
    // A sound that played to its end stands at its end.
    void soundEnded() override {
        positionMs = file ? std::round(file->durationMs) : durationMs;
        voice = 0;
    }
    // Follows the last sound started while it plays.
    double position() {
        if (Player* p = player(); p && voice)
            if (auto at = p->sounds().positionMs(voice)) positionMs = *at;
        return positionMs;
    }
};

SoundObject* thisSound(const CallArgs& a) {
    return dynamic_cast<SoundObject*>(a.thisObject());
}

ScriptEngine* engineOf(Vm& vm, Object* clip) {
    ClipObject* c = clip ? clip->asClip() : nullptr;
    if (!c) c = vm.level(0);
    return c ? &static_cast<ClipRef*>(c)->engine() : nullptr;
}

Value soundConstructor(Vm& vm, const CallArgs& a) {
    Object* proto = a.construct && a.thisObject() ? a.thisObject()->proto() : nullptr;
    if (!proto) {
        const Value ctor = vm.getMember(Value::object(vm.global()), vm.intern("Sound"));
        proto = vm.getMember(ctor, vm.names().prototype).objectOrNull();
    }
    Object* target = a[0].objectOrNull();
    ClipRef* clip = target && target->asClip() ? static_cast<ClipRef*>(target->asClip()) : nullptr;
    std::optional<InstanceHandle> handle;
    if (clip) handle = clip->handle();
    return Value::object(vm.make<SoundObject>(proto, engineOf(vm, clip), handle));
}

// The sound a linkage name exports from the movie of the Sound's clip (a movie loaded into a
// clip has its own library), or the main movie's.
const SoundDefinition* exportedSound(Vm& vm, SoundObject& s, const std::string& name,
                                     std::optional<std::uint16_t>& id) {
    const DisplayObject* owner = nullptr;
    id.reset();
    if (!s.owner(owner)) return nullptr;
    while (owner && !owner->clip()) owner = owner->parent();
    const MovieClip* timeline = owner ? owner->clip() : nullptr;
    id = timeline ? timeline->exportedCharacter(name, vm.caseSensitive())
                  : s.player()->exportedCharacter(name, vm.caseSensitive());
    const SoundDefinition* def = !id        ? nullptr
                                 : timeline ? timeline->movie().dictionary.get<SoundDefinition>(*id)
                                            : s.player()->definitionAs<SoundDefinition>(*id);
    if (!def) id.reset();
    return def;
}

Value attachSound(Vm& vm, const CallArgs& a) {
    SoundObject* s = thisSound(a);
    Player* p = s ? s->player() : nullptr;
    if (!p) return Value();
    const SoundDefinition* def = exportedSound(vm, *s, stringArg(vm, a, 0), s->soundId);
    s->file.reset();
    s->durationMs = 0;
    if (def) {
        const double rate = def->rateCode == 0 ? 5512.5 : soundRateHz(def->rateCode);
        s->durationMs = std::round(def->sampleCount * 1000.0 / rate);
    }
    s->voice = 0;
    s->positionMs = 0;
    return Value();
}

Value start(Vm& vm, const CallArgs& a) {
    SoundObject* s = thisSound(a);
    const DisplayObject* owner = nullptr;
    // A file loaded as an event sound plays once it is all in.
    const bool fileReady = s && s->file && (s->file->streaming || (s->file->ended && s->file->ok));
    if (!s || !(s->soundId || fileReady) || !s->owner(owner)) return Value();
    SoundStart how;
    if (s->soundId)
        how.soundId = *s->soundId;
    else
        how.loaded = s->file->bytes;
    const double offset = numberArg(vm, a, 0, 0);
    how.offsetSeconds = std::isfinite(offset) && offset > 0 ? offset : 0;
    const double loops = integerOf(numberArg(vm, a, 1, 1));
    how.info.loopCount = static_cast<std::uint16_t>(std::clamp(loops, 1.0, 65535.0));
    PlayerSounds& sounds = s->player()->sounds();
    s->voice = sounds.start(owner, how);
    s->positionMs = how.offsetSeconds * 1000;
    s->engine->sounds().started(s->voice, s, sounds);
    return Value();
}

Value stop(Vm& vm, const CallArgs& a) {
    SoundObject* s = thisSound(a);
    const DisplayObject* owner = nullptr;
    if (!s || !s->owner(owner)) return Value();
    std::optional<std::uint16_t> id;
    if (a.count() > 0 && !a[0].isUndefined()) {
        exportedSound(vm, *s, stringArg(vm, a, 0), id);
        if (!id) return Value();
    }
    s->position();  // where it stopped, for a start from there (pausing)
    s->player()->sounds().stop(owner, id);
    return Value();
}

// The transform of the Sound's clip; applies `change` to it when given.
template <class Change>
SoundTransform transformOf(SoundObject* s, Change&& change) {
    const DisplayObject* owner = nullptr;
    if (!s || !s->owner(owner)) return {};
    PlayerSounds& sounds = s->player()->sounds();
    SoundTransform t = sounds.transform(owner);
    if (change(t)) sounds.setTransform(owner, t);
    return t;
}

SoundTransform transformOf(SoundObject* s) {
    return transformOf(s, [](SoundTransform&) { return false; });
}

double levelArg(Vm& vm, const CallArgs& a, std::size_t i) {
    return integerOf(numberArg(vm, a, i, std::nan("")));
}

Value setVolume(Vm& vm, const CallArgs& a) {
    const double v = levelArg(vm, a, 0);
    transformOf(thisSound(a), [&](SoundTransform& t) {
        t.volume = v;
        return true;
    });
    return Value();
}

Value getVolume(Vm&, const CallArgs& a) {
    return Value::number(transformOf(thisSound(a)).volume);
}

Value setPan(Vm& vm, const CallArgs& a) {
    const double pan = std::clamp(levelArg(vm, a, 0), -100.0, 100.0);
    transformOf(thisSound(a), [&](SoundTransform& t) {
        t.ll = pan > 0 ? 100 - pan : 100;
        t.rr = pan < 0 ? 100 + pan : 100;
        t.lr = t.rl = 0;
        return true;
    });
    return Value();
}

Value getPan(Vm&, const CallArgs& a) {
    const SoundTransform t = transformOf(thisSound(a));
    return Value::number(t.rr - t.ll);
}

Value setTransform(Vm& vm, const CallArgs& a) {
    Object* from = a[0].objectOrNull();
    if (!from) return Value();
    auto field = [&](const char* name, double& to) {
        const Value v = vm.getMember(Value::object(from), vm.intern(name));
        if (!v.isUndefined()) to = integerOf(vm.toNumber(v));
    };
    transformOf(thisSound(a), [&](SoundTransform& t) {
        field("ll", t.ll);
        field("lr", t.lr);
        field("rr", t.rr);
        field("rl", t.rl);
        return true;
    });
    return Value();
}

Value getTransform(Vm& vm, const CallArgs& a) {
    SoundObject* s = thisSound(a);
    const DisplayObject* owner = nullptr;
    if (!s || !s->owner(owner)) return Value();
    const SoundTransform t = transformOf(s);
    Object* o = vm.newObject();
    Vm::Rooted keep(vm, Value::object(o));
    vm.setMember(o, vm.intern("ll"), Value::number(t.ll));
    vm.setMember(o, vm.intern("lr"), Value::number(t.lr));
    vm.setMember(o, vm.intern("rr"), Value::number(t.rr));
    vm.setMember(o, vm.intern("rl"), Value::number(t.rl));
    return Value::object(o);
}

Value getPosition(Vm&, const CallArgs& a) {
    SoundObject* s = thisSound(a);
    return s ? Value::number(std::round(s->position())) : Value();
}

Value getDuration(Vm&, const CallArgs& a) {
    SoundObject* s = thisSound(a);
    if (s && s->file) return Value::number(std::round(s->file->durationMs));
    return s && s->soundId ? Value::number(s->durationMs) : Value();
}

Value bytesLoaded(Vm&, const CallArgs& a) {
    SoundObject* s = thisSound(a);
    if (!s) return Value();
    return Value::number(s->file ? static_cast<double>(s->file->loaded) : 0);
}

Value bytesTotal(Vm&, const CallArgs& a) {
    SoundObject* s = thisSound(a);
    if (!s) return Value();
    if (!s->file) return Value::number(0);
    // Unknown until the server says it or the file is all in.
    return s->file->total >= 0 ? Value::number(static_cast<double>(s->file->total)) : Value();
}

Value loadSound(Vm& vm, const CallArgs& a) {
    SoundObject* s = thisSound(a);
    const DisplayObject* owner = nullptr;
    if (!s || !s->owner(owner)) return Value();
    const std::string url = stringArg(vm, a, 0);
    const bool streaming = vm.toBoolean(a[1]);
    // The stream this object was playing gives way to the new file, as a jukebox switching
    // tracks expects; event sounds it started play on.
    if (s->voice && s->file && s->file->streaming) s->player()->sounds().stopVoice(s->voice);
    s->soundId.reset();
    s->durationMs = 0;
    s->voice = 0;
    s->positionMs = 0;
    s->file = s->engine->sounds().loadFile(s, url, streaming);
    if (!s->file || !streaming) return Value();
    // A streaming sound plays as it comes.
    SoundStart how;
    how.loaded = s->file->bytes;
    PlayerSounds& sounds = s->player()->sounds();
    s->voice = sounds.start(owner, how);
    s->engine->sounds().started(s->voice, s, sounds);
    return Value();
}

void defineGetter(Vm& vm, Object* proto, std::string_view name, NativeFn getter) {
    auto* pair = vm.make<AccessorPair>(Value::object(vm.newNative(getter, name)), Value::null());
    vm.defineOwn(proto, vm.intern(name), Value::object(pair), kAccessor | kDontEnum);
}

}  // namespace

void installSound(Vm& vm) {
    NativeClass c(vm, "Sound", soundConstructor);
    c.method("attachSound", attachSound, 1)
        .method("start", start, 2)
        .method("stop", stop, 1)
        .method("setVolume", setVolume, 1)
        .method("getVolume", getVolume)
        .method("setPan", setPan, 1)
        .method("getPan", getPan)
        .method("setTransform", setTransform, 1)
        .method("getTransform", getTransform)
        .method("getBytesLoaded", bytesLoaded)
        .method("getBytesTotal", bytesTotal)
        .method("loadSound", loadSound, 2);
    defineGetter(vm, c.prototype(), "position", getPosition);
    defineGetter(vm, c.prototype(), "duration", getDuration);
}

}  // namespace swf::script
