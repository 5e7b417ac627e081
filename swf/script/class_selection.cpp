// Selection: the keyboard focus as scripts steer it - getFocus (the target path of what has
// it, or null), setFocus (a clip, button or text field, by object or path; null takes it
// away), and listeners that hear onSetFocus(oldFocus, newFocus). The focus is the player's
// (swf/player/focus_input.h). The text selection indexes answer -1: no text is selected
// until fields are edited.

#include "swf/player/player.h"
#include "swf/script/builtins.h"
#include "swf/script/clip_ref.h"
#include "swf/script/script_engine.h"

namespace swf::script {

namespace {

Player* playerOf(Vm& vm) {
    ClipObject* root = vm.level(0);
    return root ? static_cast<ClipRef*>(root)->engine().player() : nullptr;
}

Value getFocus(Vm& vm, const CallArgs&) {
    Player* player = playerOf(vm);
    DisplayObject* focused = player ? player->focus() : nullptr;
    if (!focused) return Value::null();
    ClipRef* clip = static_cast<ClipRef*>(vm.level(0))->engine().clipFor(*focused);
    return Value::string(vm.newString(clip->targetPath(false)));
}

Value setFocus(Vm& vm, const CallArgs& a) {
    Player* player = playerOf(vm);
    if (!player) return Value::boolean(false);
    if (a[0].isNull() || a[0].isUndefined()) {
        player->setFocus(nullptr);
        return Value::boolean(true);
    }
    Object* target = a[0].objectOrNull();
    if (!target && a[0].isString()) target = vm.resolvePath(vm.level(0), a[0].asString()->view());
    ClipObject* clip = target ? target->asClip() : nullptr;
    DisplayObject* instance = clip ? static_cast<ClipRef*>(clip)->instance() : nullptr;
    if (!instance) return Value::boolean(false);
    player->setFocus(instance);
    return Value::boolean(true);
}

Value noIndex(Vm&, const CallArgs&) {
    return Value::number(-1);
}

Value nothing(Vm&, const CallArgs&) {
    return Value();
}

}  // namespace

void installSelection(Vm& vm) {
    Object* selection = vm.newObject();
    Vm::Rooted keep(vm, Value::object(selection));
    initializeBroadcaster(vm, selection);
    defineMethod(vm, selection, "getFocus", getFocus);
    defineMethod(vm, selection, "setFocus", setFocus, 1);
    defineMethod(vm, selection, "getBeginIndex", noIndex);
    defineMethod(vm, selection, "getEndIndex", noIndex);
    defineMethod(vm, selection, "getCaretIndex", noIndex);
    defineMethod(vm, selection, "setSelection", nothing, 2);
    defineValue(vm, vm.global(), "Selection", Value::object(selection));
}

}  // namespace swf::script
