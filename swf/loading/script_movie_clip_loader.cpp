// MovieClipLoader: loadClip puts a movie or a picture into a clip or a level, and the loader
// and its listeners hear how it goes - onLoadStart, onLoadProgress, onLoadComplete and
// onLoadInit, or onLoadError - between frames, as the loads end. unloadClip empties the clip
// (or removes the level); getProgress tells the bytes so far.

#include "swf/loading/script_classes.h"
#include "swf/loading/script_loading.h"
#include "swf/script/array_object.h"
#include "swf/script/builtins.h"
#include "swf/script/clip_object.h"
#include "swf/script/native_args.h"

#include <cmath>

namespace swf::loading {

using script::CallArgs;
using script::Object;
using script::Value;
using script::Vm;

namespace {

constexpr const char* kListeners = "_listeners";

// Called without an object, this answers undefined and makes no list. An object that never passed
// through here has no listener array, which addListener and removeListener answer with false.
Value construct(Vm& vm, const CallArgs& a) {
    Object* self = a.thisObject();
    if (!self) return Value();
    // The loader hears its own events, as a listener of itself.
    script::ArrayObject* listeners = vm.newArray();
    listeners->push(vm, Value::object(self));
    setHidden(vm, self, kListeners, Value::object(listeners));
    return a.thisValue;
}

script::ArrayObject* listenersOf(Vm& vm, Object* self) {
    return script::asArray(hidden(vm, self, kListeners));
}

Value addListener(Vm& vm, const CallArgs& a) {
    Object* self = a.thisObject();
    Object* listener = a[0].objectOrNull();
    script::ArrayObject* list = self ? listenersOf(vm, self) : nullptr;
    // False means that there is no list or that the argument is not an object. A listener already
    // in the list gets true without a second entry, so adding it twice does not make it hear an
    // event twice.
    if (!list || !listener) return Value::boolean(false);
    for (const Value& v : list->toVector(vm))
        if (v.objectOrNull() == listener) return Value::boolean(true);
    list->push(vm, Value::object(listener));
    return Value::boolean(true);
}

Value removeListener(Vm& vm, const CallArgs& a) {
    Object* self = a.thisObject();
    Object* listener = a[0].objectOrNull();
    script::ArrayObject* list = self ? listenersOf(vm, self) : nullptr;
    if (!list || !listener) return Value::boolean(false);
    // The removal works on a copy, and the list is written back only if something left it. Every
    // entry equal to the listener goes. The loader itself can be removed this way, since the
    // constructor put it in the same list.
    std::vector<Value> items = list->toVector(vm);
    const auto before = items.size();
    std::erase_if(items, [&](const Value& v) { return v.objectOrNull() == listener; });
    if (items.size() == before) return Value::boolean(false);
    list->assign(vm, items);
    return Value::boolean(true);
}

Value loadClip(Vm& vm, const CallArgs& a) {
    ScriptLoading* loading = ScriptLoading::of(vm);
    Object* self = a.thisObject();
    const std::string url = script::stringArg(vm, a, 0);
    const std::string target = targetPathOf(vm, a[1]);
    if (!loading || !self || url.empty() || target.empty()) return Value::boolean(false);
    return Value::boolean(loading->loadClip(self, url, target));
}

Value unloadClip(Vm& vm, const CallArgs& a) {
    ScriptLoading* loading = ScriptLoading::of(vm);
    const std::string target = targetPathOf(vm, a[0]);
    if (!loading || target.empty()) return Value::boolean(false);
    // The outcome of the unload is not looked at: true says only that the target gave a path and
    // the request was passed on.
    loading->host().unloadMovie(target);
    return Value::boolean(true);
}

Value getProgress(Vm& vm, const CallArgs& a) {
    ScriptLoading* loading = ScriptLoading::of(vm);
    const std::string target = targetPathOf(vm, a[0]);
    if (!loading || target.empty()) return Value();
    const ScriptLoading::Counts counts = loading->clipProgress(target);
    Object* out = vm.newObject();
    vm.setMember(out, vm.intern("bytesLoaded"), Value::number(static_cast<double>(counts.loaded)));
    // A negative total stands for a size not known, and the script sees undefined instead of a
    // negative count.
    vm.setMember(out, vm.intern("bytesTotal"),
                 counts.total < 0 ? Value() : Value::number(static_cast<double>(counts.total)));
    return Value::object(out);
}

}  // namespace

// Turns what a script may give as a target into a path. An empty result means refused, and the
// callers in this file test for it.
std::string targetPathOf(Vm& vm, const Value& target) {
    if (target.isNumber()) {
        const double n = target.asNumber();
        // The finite test must come before the cast, because converting NaN or infinity to int is
        // undefined. The fraction is dropped: 2.9 gives "_level2", while -1 and 16384 give an
        // empty path.
        if (!std::isfinite(n) || n < 0 || n > 16383) return {};
        return "_level" + std::to_string(static_cast<int>(n));
    }
    if (Object* o = target.objectOrNull()) {
        // A clip that is no longer live gives an empty path. Other objects are refused and never
        // turned into strings.
        if (script::ClipObject* clip = o->asClip())
            return clip->isLive() ? clip->targetPath(false) : "";
        return {};
    }
    // A string is passed on as it stands, with no check here that a clip exists at that path.
    if (target.isString()) return vm.toStdString(target);
    return {};
}

void installMovieClipLoader(Vm& vm) {
    script::NativeClass mcl(vm, "MovieClipLoader", construct);
    mcl.method("loadClip", loadClip, 2)
        .method("unloadClip", unloadClip, 1)
        .method("getProgress", getProgress, 1)
        .method("addListener", addListener, 1)
        .method("removeListener", removeListener, 1);
}

}  // namespace swf::loading
