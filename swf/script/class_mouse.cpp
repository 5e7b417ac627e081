// Mouse: show and hide the cursor over the movie (each answers 1 if it was showing before the
// call, else 0), and listeners that hear the mouse (clip_pointer.h). MovieClip's startDrag
// and stopDrag.

#include "swf/script/builtins.h"
#include "swf/script/native_args.h"
#include "swf/script/script_engine.h"

namespace swf::script {
namespace {

ClipPointer* pointerOf(Vm& vm) {
    ClipObject* root = vm.level(0);
    return root ? &static_cast<ClipRef*>(root)->engine().pointer() : nullptr;
}

Value setHidden(Vm& vm, bool hidden) {
    ClipPointer* p = pointerOf(vm);
    if (!p) return Value::number(0);
    const bool wasShowing = !p->cursorHidden();
    p->setCursorHidden(hidden);
    return Value::number(wasShowing ? 1 : 0);
}

Value hide(Vm& vm, const CallArgs&) {
    return setHidden(vm, true);
}

Value show(Vm& vm, const CallArgs&) {
    return setHidden(vm, false);
}

ClipRef* self(const CallArgs& a) {
    Object* o = a.thisObject();
    ClipObject* c = o ? o->asClip() : nullptr;
    return c ? static_cast<ClipRef*>(c) : nullptr;
}

// startDrag(lockCenter, left, top, right, bottom): bounded only when all four are given.
Value startDrag(Vm& vm, const CallArgs& a) {
    ClipRef* c = self(a);
    if (!c) return Value();
    double bounds[4];
    const bool bounded = a.count() >= 5;
    for (std::size_t i = 0; bounded && i < 4; ++i) bounds[i] = numberArg(vm, a, i + 1, 0);
    c->startDrag(vm.toBoolean(a[0]), bounded ? bounds : nullptr);
    return Value();
}

Value stopDrag(Vm&, const CallArgs& a) {
    if (ClipRef* c = self(a)) c->stopDrag();
    return Value();
}

}  // namespace

void installMouse(Vm& vm) {
    Object* mouse = vm.newObject();
    Vm::Rooted keep(vm, Value::object(mouse));
    initializeBroadcaster(vm, mouse);
    defineMethod(vm, mouse, "hide", hide);
    defineMethod(vm, mouse, "show", show);
    defineValue(vm, vm.global(), "Mouse", Value::object(mouse));
}

void installClipDrag(NativeClass& movieClip) {
    movieClip.method("startDrag", startDrag, 5).method("stopDrag", stopDrag);
}

}  // namespace swf::script
