// Video as scripts see it: the prototype of every video instance on stage (a Video symbol
// placed from the library). attachVideo shows a NetStream in it (null: nothing), clear()
// blanks the picture until the next frame; width and height are the coded size of what it
// shows; smoothing and deblocking override the stream's own flags.

#include "swf/script/builtins.h"
#include "swf/script/clip_ref.h"
#include "swf/script/native_args.h"
#include "swf/video/script_video.h"

namespace swf::video {

using script::CallArgs;
using script::Object;
using script::Value;
using script::Vm;

namespace {

// Null unless `this` is a clip reference whose instance exists and is a Video. That makes the
// instance() calls in the getters below safe to dereference once this has returned a clip.
script::ClipRef* videoOf(const CallArgs& a) {
    Object* o = a.thisObject();
    auto* clip = o ? dynamic_cast<script::ClipRef*>(o) : nullptr;
    const DisplayObject* instance = clip ? clip->instance() : nullptr;
    return instance && instance->kind() == InstanceKind::Video ? clip : nullptr;
}

// The methods and setters pass `make` as true because they have something to store. The getters
// pass false and take null as an ordinary answer, falling back to the library symbol's values.
AttachedVideo* attachedOf(Vm& vm, const CallArgs& a, bool make) {
    ScriptVideo* video = ScriptVideo::of(vm);
    script::ClipRef* clip = videoOf(a);
    return video && clip ? video->attachedOf(*clip, make) : nullptr;
}

// Sets nothing up: what a video shows is reached through attachedOf() when a method or setter
// first needs it.
Value constructor(Vm&, const CallArgs& a) {
    return a.thisValue;
}

Value attachVideo(Vm& vm, const CallArgs& a) {
    AttachedVideo* shown = attachedOf(vm, a, true);
    if (!shown) return Value();
    // Before the source is looked at, so an earlier clear() does not blank the new picture, and
    // the mark goes even when the source is refused.
    shown->clearedAt.reset();
    ScriptVideo::Stream* s = nullptr;
    // Looked up at each call, so the test follows whatever the global NetStream is now. If it is
    // no object, nothing passes as a stream.
    const Value netStream = vm.getMember(Value::object(vm.global()), "NetStream");
    Object* source = a[0].objectOrNull();
    if (source && netStream.isObject() && vm.instanceOf(a[0], netStream.asObject()))
        s = ScriptVideo::of(vm)->streamOf(source, true);
    shown->stream = s ? s->stream : nullptr;
    // A camera or anything else: nothing to show, as with null.
    shown->detached = s == nullptr;
    return Value();
}

// Keeps the number of the frame being shown rather than a flag, so a later frame can be told from
// the cleared one: cleared at stream frame 12, the mark is 12. Without a stream the instance's
// ratio serves as that number.
Value clear(Vm& vm, const CallArgs& a) {
    AttachedVideo* shown = attachedOf(vm, a, true);
    if (!shown) return Value();
    if (shown->stream) {
        shown->clearedAt = shown->stream->frameIndex();
    } else if (const DisplayObject* instance = videoOf(a)->instance()) {
        shown->clearedAt = instance->ratio;
    }
    return Value();
}

// The coded size of the picture shown: the stream's, else the embedded stream's declared one.
Value size(Vm& vm, const CallArgs& a, bool width) {
    script::ClipRef* clip = videoOf(a);
    if (!clip) return Value::number(0);
    const AttachedVideo* shown = attachedOf(vm, a, false);
    if (shown && shown->stream) {
        const QSize s = shown->stream->videoSize();
        return Value::number(width ? s.width() : s.height());
    }
    // Both a detached video and one never attached have a null stream. Only the second still shows
    // its embedded stream, so only it goes on to the declared size.
    if (shown && shown->detached) return Value::number(0);
    const auto* def = clip->instance()->as<VideoStreamDefinition>();
    return Value::number(def ? (width ? def->width : def->height) : 0);
}

Value width(Vm& vm, const CallArgs& a) {
    return size(vm, a, true);
}
Value height(Vm& vm, const CallArgs& a) {
    return size(vm, a, false);
}

Value smoothing(Vm& vm, const CallArgs& a) {
    script::ClipRef* clip = videoOf(a);
    if (!clip) return Value::boolean(false);
    // Holds a value only once a script has set one, so a stored false still wins over a symbol
    // that declares smoothing.
    if (const AttachedVideo* shown = attachedOf(vm, a, false); shown && shown->smoothing)
        return Value::boolean(*shown->smoothing);
    const auto* def = clip->instance()->as<VideoStreamDefinition>();
    return Value::boolean(def && def->smoothing);
}

Value setSmoothing(Vm& vm, const CallArgs& a) {
    if (AttachedVideo* shown = attachedOf(vm, a, true)) shown->smoothing = vm.toBoolean(a[0]);
    return Value();
}

Value deblocking(Vm& vm, const CallArgs& a) {
    script::ClipRef* clip = videoOf(a);
    if (!clip) return Value::number(0);
    if (const AttachedVideo* shown = attachedOf(vm, a, false); shown && shown->deblocking)
        return Value::number(*shown->deblocking);
    const auto* def = clip->instance()->as<VideoStreamDefinition>();
    return Value::number(def ? def->deblocking : 0);
}

Value setDeblocking(Vm& vm, const CallArgs& a) {
    if (AttachedVideo* shown = attachedOf(vm, a, true)) {
        const double d = script::numberArg(vm, a, 0, 0);
        // The range is tested before the conversion, since int() of a double out of int's range is
        // undefined. 3.7 gives 3, while 0.5, 6.5 and NaN give 0.
        shown->deblocking = d >= 1 && d <= 6 ? int(d) : 0;
    }
    return Value();
}

// A null `set` leaves the pair without a setter, as for width and height. kDontEnum keeps the name
// out of a script's for-in loop.
void property(Vm& vm, Object* proto, const char* name, script::NativeFn get, script::NativeFn set) {
    auto* pair =
        vm.make<script::AccessorPair>(Value::object(vm.newNative(get, name)),
                                      set ? Value::object(vm.newNative(set, name)) : Value::null());
    vm.defineOwn(proto, vm.intern(name), Value::object(pair),
                 script::kAccessor | script::kDontEnum);
}

}  // namespace

void installVideoClass(Vm& vm) {
    script::NativeClass video(vm, "Video", constructor);
    video.method("attachVideo", attachVideo, 1).method("clear", clear);
    Object* proto = video.prototype();
    property(vm, proto, "width", width, nullptr);
    property(vm, proto, "height", height, nullptr);
    property(vm, proto, "smoothing", smoothing, setSmoothing);
    property(vm, proto, "deblocking", deblocking, setDeblocking);
}

}  // namespace swf::video
