// The script engine's side of the keyboard and the focus: clip key events (onClipEvent keyDown,
// keyUp and keyPress), Key listeners and the focused object's onKeyDown and onKeyUp; which
// instances Tab stops at (tabEnabled, tabChildren, tabIndex, clips with button handlers, input
// text fields); _focusrect; onSetFocus and onKillFocus, and Selection's listeners.

#include <array>
#include <cmath>

#include "swf/player/movie_clip.h"
#include "swf/player/text_field.h"
#include "swf/script/clip_bounds.h"
#include "swf/script/script_engine.h"

namespace swf::script {

namespace {

// The instances with key clip events, in display-list order.
void collectKeyClips(const DisplayList& list, std::vector<InstanceHandle>& out, int nesting,
                     int maxNesting) {
    if (nesting > maxNesting) return;
    for (const DisplayObject& o : list) {
        for (const ClipAction& a : o.clipActions) {
            if (a.events & (kClipKeyDown | kClipKeyUp | kClipKeyPress)) {
                out.push_back(o.handle());
                break;
            }
        }
        if (const DisplayList* children = o.children(); children && !o.isButton())
            collectKeyClips(*children, out, nesting + 1, maxNesting);
    }
}

constexpr std::array<std::string_view, 7> kButtonHandlers = {
    "onPress",   "onRelease",  "onReleaseOutside", "onRollOver",
    "onRollOut", "onDragOver", "onDragOut"};

}  // namespace

void ScriptEngine::keyEvent(KeyEvent event) {
    if (actionScript3_ || !player_) return;
    const KeyboardState& keys = player_->keyboard();
    const bool down = event == KeyEvent::Down;
    const std::uint32_t bits = down ? kClipKeyDown : kClipKeyUp;
    const int pressed = down ? buttonKeyCode(keys.lastCode(), keys.lastCharacter()) : 0;
    std::vector<InstanceHandle> clips;
    collectKeyClips(player_->levels(), clips, 0, player_->limits().maxNesting);
    for (InstanceHandle h : clips) {
        DisplayObject* o = player_->find(h);
        if (!o) continue;  // an earlier handler removed it
        ClipRef* clip = clipFor(*o);
        Vm::Rooted keep(*vm_, Value::object(clip));
        const std::shared_ptr<const Movie> placing = placingMovie(*o);
        // The placing movie keeps these alive even if a handler removes the clip.
        const std::span<const ClipAction> actions = o->clipActions;
        for (const ClipAction& a : actions) {
            const bool keyPress =
                (a.events & kClipKeyPress) && pressed != 0 && a.keyCode == pressed;
            if (((a.events & bits) || keyPress) && !a.actions.empty() && clip->isLive())
                vm_->runActions(codeFor(a.actions, placing), clip);
        }
    }
    const std::string_view name = down ? "onKeyDown" : "onKeyUp";
    if (DisplayObject* focused = player_->focus()) {
        ClipRef* clip = clipFor(*focused);
        Vm::Rooted keep(*vm_, Value::object(clip));
        vm_->callMethod(clip, name);
    }
    if (key_) {
        const Value message = Value::string(vm_->intern(name));
        vm_->callMethod(key_, "broadcastMessage", std::span<const Value>(&message, 1));
    }
}

ClipRef* ScriptEngine::existingClip(const DisplayObject& instance) const {
    const InstanceHandle h = instance.handle();
    if (h.slot >= bySlot_.size()) return nullptr;
    ClipRef* clip = bySlot_[h.slot];
    return clip && clip->handle() == h ? clip : nullptr;
}

TabStop ScriptEngine::tabStop(const DisplayObject& instance) {
    TabStop stop = ScriptRunner::tabStop(instance);
    if (actionScript3_) return stop;
    // A field's type is its live settings': a script makes a created field "input".
    if (const TextField* field = instance.textField()) stop.stop = field->settings().input;
    ClipRef* clip = existingClip(instance);
    if (!clip) return stop;
    Vm::Rooted keep(*vm_, Value::object(clip));
    if (instance.isSprite()) {
        for (std::string_view handler : kButtonHandlers)
            if (hasHandler(*clip, vm_->intern(handler))) stop.stop = true;
    }
    const Value self = Value::object(clip);
    if (const Value v = vm_->getMember(self, vm_->intern("tabEnabled")); !v.isUndefined())
        stop.stop = vm_->toBoolean(v);
    if (const Value v = vm_->getMember(self, vm_->intern("tabChildren")); !v.isUndefined())
        stop.children = vm_->toBoolean(v) && !instance.isButton();
    if (const Value v = vm_->getMember(self, vm_->intern("tabIndex")); v.isNumber()) {
        const double i = v.asNumber();
        if (std::isfinite(i) && i >= 0 && i < 2147483647.0) stop.index = static_cast<int>(i);
    }
    return stop;
}

bool ScriptEngine::showsFocusRect(const DisplayObject& instance) {
    ClipRef* clip = existingClip(instance);
    return clip && clip->focusRect ? *clip->focusRect : focusRect_;
}

swf::Box ScriptEngine::stageBox(const DisplayObject& instance) {
    const auto own = ownBounds(instance);
    if (!own) return {};
    const script::Box b = transformed(*own, toStage(instance));
    return swf::Box{b.xMin, b.yMin, b.xMax, b.yMax, false};
}

void ScriptEngine::focusChanged(DisplayObject* from, DisplayObject* to) {
    if (actionScript3_) return;
    ClipRef* before = from ? clipFor(*from) : nullptr;
    ClipRef* after = to ? clipFor(*to) : nullptr;
    const Value oldFocus = before ? Value::object(before) : Value::null();
    const Value newFocus = after ? Value::object(after) : Value::null();
    Vm::Rooted keepOld(*vm_, oldFocus);
    Vm::Rooted keepNew(*vm_, newFocus);
    if (before && before->isLive()) vm_->callMethod(before, "onKillFocus", {&newFocus, 1});
    if (after && after->isLive()) vm_->callMethod(after, "onSetFocus", {&oldFocus, 1});
    if (selection_) {
        const std::array<Value, 3> message = {Value::string(vm_->intern("onSetFocus")), oldFocus,
                                              newFocus};
        vm_->callMethod(selection_, "broadcastMessage", message);
    }
}

}  // namespace swf::script
