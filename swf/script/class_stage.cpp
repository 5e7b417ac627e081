// Stage: the movie's size as scripts read it, its scale mode and alignment, the menu setting,
// and listeners (onResize). The size, scale mode and alignment live in the player (the host
// shows the movie as they say, and in noScale mode the size follows the window); without a
// player Stage keeps them itself.

#include "swf/script/builtins.h"

namespace swf::script {

namespace {

Value kept(Vm& vm, const CallArgs& a, const char* name) {
    Object* o = a.thisObject();
    return o ? vm.getMember(Value::object(o), vm.intern(name)) : Value();
}

Value getWidth(Vm& vm, const CallArgs& a) {
    if (auto size = vm.host().stageSize()) return Value::number(size->first);
    return kept(vm, a, "__movieWidth");
}

Value getHeight(Vm& vm, const CallArgs& a) {
    if (auto size = vm.host().stageSize()) return Value::number(size->second);
    return kept(vm, a, "__movieHeight");
}

Value setting(Vm& vm, const CallArgs& a, bool align) {
    if (auto s = vm.host().stageSetting(align)) return Value::string(vm.newString(*s));
    return kept(vm, a, align ? "__align" : "__scaleMode");
}

Value setSetting(Vm& vm, const CallArgs& a, bool align) {
    if (a.count() == 0) return Value();
    const std::string value = vm.toStdString(a[0]);
    vm.host().setStageSetting(align, value);
    if (Object* o = a.thisObject())
        vm.defineOwn(o, vm.intern(align ? "__align" : "__scaleMode"),
                     Value::string(vm.newString(value)), kDontEnum);
    return Value();
}

Value getScaleMode(Vm& vm, const CallArgs& a) {
    return setting(vm, a, false);
}
Value setScaleMode(Vm& vm, const CallArgs& a) {
    return setSetting(vm, a, false);
}
Value getAlign(Vm& vm, const CallArgs& a) {
    return setting(vm, a, true);
}
Value setAlign(Vm& vm, const CallArgs& a) {
    return setSetting(vm, a, true);
}

Value readOnly(Vm&, const CallArgs&) {
    return Value();
}

}  // namespace

void installStage(Vm& vm, double widthPx, double heightPx) {
    Object* stage = vm.newObject();
    Vm::Rooted keep(vm, Value::object(stage));
    initializeBroadcaster(vm, stage);
    constexpr std::uint8_t hidden = kDontEnum | kDontDelete;
    defineValue(vm, stage, "__movieWidth", Value::number(widthPx), hidden | kReadOnly);
    defineValue(vm, stage, "__movieHeight", Value::number(heightPx), hidden | kReadOnly);
    defineValue(vm, stage, "__scaleMode", Value::string(vm.intern("showAll")), hidden);
    defineValue(vm, stage, "__align", Value::string(vm.emptyString()), hidden);
    defineAccessor(vm, stage, "width", getWidth, readOnly);
    defineAccessor(vm, stage, "height", getHeight, readOnly);
    defineAccessor(vm, stage, "scaleMode", getScaleMode, setScaleMode);
    defineAccessor(vm, stage, "align", getAlign, setAlign);
    defineValue(vm, stage, "showMenu", Value::boolean(true));
    defineValue(vm, vm.global(), "Stage", Value::object(stage));
}

}  // namespace swf::script
