// Stage: the movie's size as scripts read it, its scale mode and alignment, the menu setting,
// and listeners (onResize). The movie is shown whole ("showAll"), where Stage.width and
// Stage.height are the movie's own size in pixels whatever the window's; a scale mode that
// would follow the window is kept as set but changes nothing yet.

#include "swf/script/builtins.h"

namespace swf::script {

void installStage(Vm& vm, double widthPx, double heightPx) {
    Object* stage = vm.newObject();
    Vm::Rooted keep(vm, Value::object(stage));
    initializeBroadcaster(vm, stage);
    constexpr std::uint8_t fixed = kDontEnum | kDontDelete | kReadOnly;
    defineValue(vm, stage, "width", Value::number(widthPx), fixed);
    defineValue(vm, stage, "height", Value::number(heightPx), fixed);
    defineValue(vm, stage, "scaleMode", Value::string(vm.intern("showAll")));
    defineValue(vm, stage, "align", Value::string(vm.emptyString()));
    defineValue(vm, stage, "showMenu", Value::boolean(true));
    defineValue(vm, vm.global(), "Stage", Value::object(stage));
}

}  // namespace swf::script
