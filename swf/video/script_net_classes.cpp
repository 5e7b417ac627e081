// NetConnection and NetStream as scripts see them. A NetConnection connects to null only (a
// movie playing files or web addresses progressively); media servers are not reached, and
// saying so is NetConnection.Connect.Failed. A NetStream's state lives in ScriptVideo, made
// when the script first uses it.

#include "swf/script/builtins.h"
#include "swf/script/native_args.h"
#include "swf/video/script_video.h"

namespace swf::video {

using script::CallArgs;
using script::Object;
using script::Value;
using script::Vm;

namespace {

// Null when the machine has no ScriptVideo, or when the object has no stream and `make` is false.
// Only play() and setBufferTime() pass true, so the other calls leave an unused NetStream alone.
ScriptVideo::Stream* streamOf(Vm& vm, const CallArgs& a, bool make) {
    ScriptVideo* video = ScriptVideo::of(vm);
    return video ? video->streamOf(a.thisObject(), make) : nullptr;
}

Value connectionConstructor(Vm& vm, const CallArgs& a) {
    if (Object* o = a.thisObject())
        vm.setMember(o, vm.intern("isConnected"), Value::boolean(false));
    return a.thisValue;
}

// The result is returned at once, but the status waits for the next tick, so a script may set
// onStatus just after connect() and still hear it.
Value connect(Vm& vm, const CallArgs& a) {
    Object* o = a.thisObject();
    if (!o) return Value::boolean(false);
    // connect() and connect(undefined) count as connect(null) and return true. An address gives
    // false, an error status and a uri member.
    const bool local = a.count() == 0 || a[0].isNullish();
    vm.setMember(o, vm.intern("isConnected"), Value::boolean(local));
    if (a.count() && !a[0].isNullish())
        vm.setMember(o, vm.intern("uri"), Value::string(vm.toString(a[0])));
    if (ScriptVideo* video = ScriptVideo::of(vm)) {
        if (local)
            video->queueStatus(o, "NetConnection.Connect.Success", "status");
        else
            video->queueStatus(o, "NetConnection.Connect.Failed", "error");
    }
    return Value::boolean(local);
}

Value connectionClose(Vm& vm, const CallArgs& a) {
    if (Object* o = a.thisObject())
        vm.setMember(o, vm.intern("isConnected"), Value::boolean(false));
    return Value();
}

// No stream is made yet, so an object that is only constructed takes none of the kMaxStreams
// places.
Value streamConstructor(Vm&, const CallArgs& a) {
    return a.thisValue;
}

Value play(Vm& vm, const CallArgs& a) {
    ScriptVideo::Stream* s = streamOf(vm, a, true);
    if (!s) return Value();
    // ScriptVideo::of cannot be null here, since streamOf() found the stream through it. Without
    // an argument the address is empty, which ends as stream not found.
    ScriptVideo::of(vm)->play(*s, a.count() ? script::stringArg(vm, a, 0) : std::string());
    return Value();
}

// pause() toggles; pause(true) pauses and pause(false) plays on.
Value pause(Vm& vm, const CallArgs& a) {
    ScriptVideo::Stream* s = streamOf(vm, a, false);
    if (!s) return Value();
    // An undefined argument counts as none and toggles: a stream with isPaused() false gives
    // toPause true. null does not toggle; it is converted to a boolean.
    const bool toPause =
        a.count() && !a[0].isUndefined() ? vm.toBoolean(a[0]) : !s->stream->isPaused();
    if (toPause)
        s->stream->pause();
    else
        s->stream->resume();
    return Value();
}

Value seek(Vm& vm, const CallArgs& a) {
    if (ScriptVideo::Stream* s = streamOf(vm, a, false))
        s->stream->seek(script::numberArg(vm, a, 0, 0));
    return Value();
}

// Goes through ScriptVideo because the whole entry is erased, and the buffer time with it: a later
// play() starts from 0.1 again.
Value close(Vm& vm, const CallArgs& a) {
    if (ScriptVideo* video = ScriptVideo::of(vm)) video->close(a.thisObject());
    return Value();
}

Value setBufferTime(Vm& vm, const CallArgs& a) {
    ScriptVideo::Stream* s = streamOf(vm, a, true);
    if (!s) return Value();
    const double t = script::numberArg(vm, a, 0, 0.1);
    // Values out of range, and NaN, become 0: 2.5 stays 2.5, while -1 and 3600 both give 0. The
    // entry keeps the value as well, because play() puts in a new NetStream and sets it again.
    s->bufferTime = t > 0 && t < 3600 ? t : 0;
    s->stream->setBufferTime(s->bufferTime);
    return Value();
}

// The read-only properties, answered from the stream (0 before play).
double readOf(Vm& vm, const CallArgs& a, int which) {
    ScriptVideo::Stream* s = streamOf(vm, a, false);
    if (!s) return which == 3 ? 0.1 : 0;
    const NetStream& n = *s->stream;
    switch (which) {
        case 0:
            return n.time();
        case 1:
            return double(n.bytesLoaded());
        case 2:
            return double(n.bytesTotal());
        case 3:
            return s->bufferTime;
        case 4:
            return n.bufferLength();
        default:
            return n.currentFps();
    }
}

// A native is not told which property was read, so each number makes a function of its own.
template <int Which>
Value reader(Vm& vm, const CallArgs& a) {
    return Value::number(readOf(vm, a, Which));
}

void readOnly(Vm& vm, Object* proto, const char* name, script::NativeFn get) {
    auto* pair =
        vm.make<script::AccessorPair>(Value::object(vm.newNative(get, name)), Value::null());
    vm.defineOwn(proto, vm.intern(name), Value::object(pair),
                 script::kAccessor | script::kDontEnum);
}

}  // namespace

void installNetClasses(Vm& vm) {
    script::NativeClass connection(vm, "NetConnection", connectionConstructor);
    connection.method("connect", connect, 1).method("close", connectionClose);

    script::NativeClass stream(vm, "NetStream", streamConstructor);
    stream.method("play", play, 1)
        .method("pause", pause, 1)
        .method("seek", seek, 1)
        .method("close", close)
        .method("setBufferTime", setBufferTime, 1);
    // These numbers must match the cases in readOf(); one without a case there would read as
    // currentFps.
    Object* proto = stream.prototype();
    readOnly(vm, proto, "time", reader<0>);
    readOnly(vm, proto, "bytesLoaded", reader<1>);
    readOnly(vm, proto, "bytesTotal", reader<2>);
    readOnly(vm, proto, "bufferTime", reader<3>);
    readOnly(vm, proto, "bufferLength", reader<4>);
    readOnly(vm, proto, "currentFps", reader<5>);
}

}  // namespace swf::video
