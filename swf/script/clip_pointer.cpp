#include "swf/script/clip_pointer.h"

#include <algorithm>

#include "swf/player/movie_clip.h"
#include "swf/player/player.h"
#include "swf/script/native_args.h"
#include "swf/script/script_engine.h"

namespace swf::script {
namespace {

constexpr std::uint32_t kButtonClipEvents = kClipPress | kClipRelease | kClipReleaseOutside |
                                            kClipRollOver | kClipRollOut | kClipDragOver |
                                            kClipDragOut;
// Prototype chains longer than this are not followed.
constexpr int kMaxChain = 256;

}  // namespace

ClipPointer::ClipPointer(ScriptEngine& engine) : engine_(engine) {
    Vm& vm = engine_.vm();
    auto name = [&](String*& into, std::string_view text) {
        into = vm.intern(text);
        vm.addRoot(into);
    };
    name(names_.onPress, "onPress");
    name(names_.onRelease, "onRelease");
    name(names_.onReleaseOutside, "onReleaseOutside");
    name(names_.onRollOver, "onRollOver");
    name(names_.onRollOut, "onRollOut");
    name(names_.onDragOver, "onDragOver");
    name(names_.onDragOut, "onDragOut");
    name(names_.onMouseMove, "onMouseMove");
    name(names_.onMouseDown, "onMouseDown");
    name(names_.onMouseUp, "onMouseUp");
    name(names_.onMouseWheel, "onMouseWheel");
    name(names_.enabled, "enabled");
    name(names_.hitArea, "hitArea");
    name(names_.trackAsMenu, "trackAsMenu");
    name(names_.useHandCursor, "useHandCursor");
    name(names_.listeners, "_listeners");
}

void ClipPointer::trace(Tracer& t) const {
    if (mouse_) t.mark(mouse_);
}

Value ClipPointer::plainProperty(ClipRef& clip, String* name, bool* found) {
    String* key = engine_.vm().keyOf(name);
    int depth = 0;
    for (Object* o = &clip; o && depth < kMaxChain; o = o->proto(), ++depth) {
        if (Property* p = o->properties().find(key)) {
            if (found) *found = true;
            // A getter is script, which the pointer's search does not run.
            return (p->flags & kAccessor) ? Value() : p->value;
        }
    }
    if (found) *found = false;
    return Value();
}

bool ClipPointer::hasButtonHandler(ClipRef& clip, const DisplayObject& instance) {
    for (const ClipAction& a : instance.clipActions)
        if (a.events & kButtonClipEvents) return true;
    // Handlers are properties, never the clip's children by name, which need not be looked
    // through (the main timeline may hold thousands).
    for (String* name :
         {names_.onPress, names_.onRelease, names_.onReleaseOutside, names_.onRollOver,
          names_.onRollOut, names_.onDragOver, names_.onDragOut}) {
        bool found = false;
        plainProperty(clip, name, &found);
        if (found) return true;
    }
    return false;
}

bool ClipPointer::takesPointer(const DisplayObject& instance) {
    const InstanceKind kind = instance.kind();
    if (kind != InstanceKind::Button && kind != InstanceKind::Clip) return false;
    ClipRef* clip = engine_.findClip(instance);
    if (kind == InstanceKind::Clip && (!clip || !hasButtonHandler(*clip, instance))) return false;
    if (!clip) return true;  // a button no script has looked at
    bool found = false;
    const Value enabled = plainProperty(*clip, names_.enabled, &found);
    return !found || engine_.vm().toBoolean(enabled);
}

const DisplayObject* ClipPointer::hitArea(const DisplayObject& instance) {
    if (!instance.isSprite()) return nullptr;
    ClipRef* clip = engine_.findClip(instance);
    Object* area = clip ? plainProperty(*clip, names_.hitArea).objectOrNull() : nullptr;
    ClipObject* c = area ? area->asClip() : nullptr;
    const DisplayObject* o = c ? static_cast<ClipRef*>(c)->instance() : nullptr;
    return o == &instance ? nullptr : o;
}

bool ClipPointer::tracksAsMenu(const DisplayObject& instance) {
    if (ClipRef* clip = engine_.findClip(instance)) {
        bool found = false;
        const Value v = plainProperty(*clip, names_.trackAsMenu, &found);
        if (found) return engine_.vm().toBoolean(v);
    }
    const auto* button = instance.as<ButtonDefinition>();
    return button && button->trackAsMenu;
}

bool ClipPointer::usesHandCursor(const DisplayObject& instance) {
    ClipRef* clip = engine_.findClip(instance);
    if (!clip) return true;
    bool found = false;
    const Value v = plainProperty(*clip, names_.useHandCursor, &found);
    return !found || engine_.vm().toBoolean(v);
}

void ClipPointer::buttonEvent(DisplayObject& target, ButtonTransition transition) {
    using T = ButtonTransition;
    String* method = nullptr;
    std::uint32_t event = 0;
    switch (transition) {
        case T::IdleToOverUp:
            method = names_.onRollOver, event = kClipRollOver;
            break;
        case T::OverUpToIdle:
            method = names_.onRollOut, event = kClipRollOut;
            break;
        case T::OverUpToOverDown:
            method = names_.onPress, event = kClipPress;
            break;
        case T::OverDownToOverUp:
            method = names_.onRelease, event = kClipRelease;
            break;
        case T::OverDownToOutDown:
            method = names_.onDragOut, event = kClipDragOut;
            break;
        case T::OutDownToOverDown:
        case T::IdleToOverDown:
            method = names_.onDragOver, event = kClipDragOver;
            break;
        case T::OutDownToIdle:
            method = names_.onReleaseOutside, event = kClipReleaseOutside;
            break;
        case T::OverDownToIdle: {
            // A menu item the pressed pointer left, or one released after its pointer went.
            const Player* p = engine_.player();
            const bool down = p && p->isPointerDown();
            method = down ? names_.onDragOut : names_.onReleaseOutside;
            event = down ? kClipDragOut : kClipReleaseOutside;
            break;
        }
    }
    if (!method) return;
    ClipRef* clip = target.isSprite() ? engine_.clipFor(target) : engine_.findClip(target);
    if (!clip) return;
    Vm& vm = engine_.vm();
    Vm::Rooted keep(vm, Value::object(clip));
    if (target.isSprite())
        engine_.runClipEvents(*clip, target.clipActions, event, engine_.placingMovie(target));
    if (clip->isLive()) vm.callMethod(clip, method->view());
}

std::vector<InstanceHandle> ClipPointer::clipsHearing(String* method, std::uint32_t clipEvent) {
    std::vector<InstanceHandle> out;
    Player* player = engine_.player();
    if (!player) return out;
    // Depth first, each clip before its children; the stack holds lists' clips in reverse.
    std::vector<DisplayObject*> stack;
    auto pushChildren = [&](const DisplayList& list) {
        const std::size_t at = stack.size();
        for (const DisplayObject& o : list)
            if (o.isSprite()) stack.push_back(const_cast<DisplayObject*>(&o));
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(at), stack.end());
    };
    pushChildren(player->levels());
    while (!stack.empty()) {
        DisplayObject* o = stack.back();
        stack.pop_back();
        bool hears = false;
        for (const ClipAction& a : o->clipActions) hears |= (a.events & clipEvent) != 0;
        if (!hears) {
            if (ClipRef* clip = engine_.findClip(*o)) plainProperty(*clip, method, &hears);
        }
        if (hears) out.push_back(o->handle());
        if (const DisplayList* children = o->children()) pushChildren(*children);
    }
    return out;
}

bool ClipPointer::mayCall() {
    // Handlers that each run to the time limit would hold the movie for as long as there are
    // clips: one event gets the time one script would.
    const auto spent = std::chrono::steady_clock::now() - eventStart_;
    return spent < engine_.vm().settings().timeLimit && engine_.spendWork();
}

void ClipPointer::broadcast(String* method, std::span<const Value> args) {
    if (!mouse_) return;
    Vm& vm = engine_.vm();
    const Property* p = mouse_->properties().find(vm.keyOf(names_.listeners));
    ArrayObject* list = p ? asArray(p->value) : nullptr;
    if (!list) return;
    // Listeners added or removed by a listener hear from the next event on.
    ArrayObject* copy = vm.newArray(list->toVector(vm));
    Vm::Rooted keep(vm, Value::object(copy));
    for (std::size_t i = 0; i < copy->denseSize(); ++i) {
        Object* listener = copy->dense()[i].objectOrNull();
        if (!listener || !mayCall()) continue;
        vm.callMethod(listener, method->view(), args);
    }
}

void ClipPointer::mouseEvent(MouseEvent event) {
    String* method = event == MouseEvent::Move   ? names_.onMouseMove
                     : event == MouseEvent::Down ? names_.onMouseDown
                                                 : names_.onMouseUp;
    const std::uint32_t bit = event == MouseEvent::Move   ? kClipMouseMove
                              : event == MouseEvent::Down ? kClipMouseDown
                                                          : kClipMouseUp;
    eventStart_ = std::chrono::steady_clock::now();
    Vm& vm = engine_.vm();
    Player* player = engine_.player();
    for (const InstanceHandle h : clipsHearing(method, bit)) {
        DisplayObject* o = player->find(h);
        if (!o || !mayCall()) continue;
        ClipRef* clip = engine_.clipFor(*o);
        Vm::Rooted keep(vm, Value::object(clip));
        engine_.runClipEvents(*clip, o->clipActions, bit, engine_.placingMovie(*o));
        if (clip->isLive()) vm.callMethod(clip, method->view());
    }
    broadcast(method, {});
}

void ClipPointer::mouseWheel(int delta, DisplayObject* under) {
    eventStart_ = std::chrono::steady_clock::now();
    Vm& vm = engine_.vm();
    Player* player = engine_.player();
    if (!player) return;
    const Value target = under ? Value::object(engine_.clipFor(*under)) : Value();
    Vm::Rooted keepTarget(vm, target);
    const Value args[] = {Value::number(delta), target};
    // The listeners, which a clip among them hears as one.
    std::vector<Object*> listening;
    if (mouse_) {
        const Property* p = mouse_->properties().find(vm.keyOf(names_.listeners));
        if (ArrayObject* list = p ? asArray(p->value) : nullptr)
            for (const Value& v : list->toVector(vm))
                if (Object* o = v.objectOrNull()) listening.push_back(o);
    }
    for (const InstanceHandle h : clipsHearing(names_.onMouseWheel, 0)) {
        DisplayObject* o = player->find(h);
        if (!o) continue;
        ClipRef* clip = engine_.clipFor(*o);
        if (std::ranges::find(listening, clip) != listening.end() || !mayCall()) continue;
        Vm::Rooted keep(vm, Value::object(clip));
        vm.callMethod(clip, names_.onMouseWheel->view(), args);
    }
    broadcast(names_.onMouseWheel, args);
}

}  // namespace swf::script
