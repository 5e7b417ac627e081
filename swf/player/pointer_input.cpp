/*
 * Turns pointer events into transitions of one tracked object at a time. An event changes the
 * position or the down flag, queues its mouse event if it has one, then runs update, which finds
 * the object under the pointer and steps the tracked one before taking up another. Mouse events
 * are therefore queued ahead of the button events they cause.
 */
#include "swf/player/pointer_input.h"

#include "swf/player/display_list.h"
#include "swf/player/hit_test.h"
#include "swf/player/movie_clip.h"
#include "swf/player/player_context.h"

namespace swf {

bool ScriptRunner::takesPointer(const DisplayObject& instance) {
    return instance.isButton();
}

bool ScriptRunner::tracksAsMenu(const DisplayObject& instance) {
    const auto* button = instance.as<ButtonDefinition>();
    return button && button->trackAsMenu;
}

DisplayObject* PointerInput::target() const {
    return context_.registry.find(target_);
}

// The first move, or one after leave, counts as moved. A repeat of the same point queues no Move
// but still updates, as the display list may have changed.
void PointerInput::move(HitPoint stage) {
    const bool moved = !position_ || position_->x != stage.x || position_->y != stage.y;
    position_ = last_ = stage;
    if (moved) context_.queueMouseEvent(MouseEvent::Move);
    update();
}

void PointerInput::press() {
    if (down_) return;
    down_ = true;
    context_.queueMouseEvent(MouseEvent::Down);
    update();
}

void PointerInput::release() {
    if (!down_) return;
    down_ = false;
    context_.queueMouseEvent(MouseEvent::Up);
    update();
}

// With no position findUnder returns null, so the tracked object is stepped as no longer under the
// pointer; down_ and last_ keep their values.
void PointerInput::leave() {
    position_.reset();
    update();
}

void PointerInput::refresh() {
    update();
}

// step overwrites state_, so the real pointer's tracking is saved and put back around the two
// forced steps.
void PointerInput::click(DisplayObject& object) {
    const InstanceHandle tracked = target_;
    const ButtonState state = state_;
    step(object, {ButtonState::OverDown, ButtonTransition::OverUpToOverDown});
    step(object, {ButtonState::OverUp, ButtonTransition::OverDownToOverUp});
    target_ = tracked;
    state_ = state;
    // The second step left the button showing OverUp; it returns to the pointer's state if it is
    // the tracked object, else to Idle.
    if (MovieClip* clip = object.clip(); clip && object.isButton())
        clip->showButtonState(shownState(tracked == object.handle() ? state : ButtonState::Idle));
}

bool PointerInput::tracksAsMenu(const DisplayObject& object) const {
    return context_.scripts ? context_.scripts->tracksAsMenu(object) : false;
}

DisplayObject* PointerInput::findUnder() {
    if (!position_ || !context_.scripts) return nullptr;
    HitBudget budget;
    HitTester tester(context_, budget);
    ScriptRunner& scripts = *context_.scripts;
    HitTester::Active active{
        [&](const DisplayObject& o) { return scripts.takesPointer(o); },
        [&](const DisplayObject& o) { return scripts.hitArea(o); },
    };
    return tester.topmostActive(levels_, *position_, active);
}

void PointerInput::update() {
    DisplayObject* under = findUnder();
    DisplayObject* current = target();
    // The tracked object is gone, so its state must not carry over to the next one.
    if (!current) state_ = ButtonState::Idle;
    if (current) {
        const bool menu = tracksAsMenu(*current);
        if (const auto s = nextButtonState(state_, under == current, down_, menu)) {
            step(*current, *s);
        }
        // A pressed push button keeps the pointer until the release; anything else lets it
        // go once it is idle again.
        if (state_ != ButtonState::Idle) return;
        // Falling through lets one event both roll off the old object and roll over the new one.
        target_ = {};
    }
    if (!under) return;
    if (const auto s = nextButtonState(ButtonState::Idle, true, down_, tracksAsMenu(*under))) {
        target_ = under->handle();
        step(*under, *s);
    }
}

void PointerInput::step(DisplayObject& object, const ButtonStep& s) {
    state_ = s.to;
    const auto* button = object.as<ButtonDefinition>();
    if (!button) {
        context_.queueButtonEvent(object, s.transition);
        return;
    }
    if (MovieClip* clip = object.clip()) clip->showButtonState(shownState(s.to));
    // The transition's value is a mask tested against `conditions`, so one action can answer
    // several transitions.
    const auto bit = static_cast<std::uint16_t>(s.transition);
    DisplayObject* parent = object.parent();
    // A button whose parent has no clip queues no actions, but its event and sound still go out.
    for (const ButtonAction& a : button->actions) {
        if ((a.conditions & bit) && parent && parent->clip())
            context_.queueActions(*parent->clip(), a.actions);
    }
    context_.queueButtonEvent(object, s.transition);
    const int sound = buttonSoundIndex(s.transition);
    if (sound >= 0 && button->sounds) {
        const ButtonSound& b = (*button->sounds)[static_cast<std::size_t>(sound)];
        if (b.soundId != 0)
            for (MediaObserver* m : context_.media) m->buttonSound(object, b);
    }
}

}  // namespace swf
