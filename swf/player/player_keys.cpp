// The keyboard and the focus of swf::Player (the pointer's other calls are in
// player.cpp).

#include "swf/player/movie_clip.h"
#include "swf/player/player.h"

namespace swf {

namespace {

// Queues the actions of every button on stage whose key-press condition names `keyCode`, on
// the button's parent timeline, in display-list order.
void queueKeyConditions(PlayerContext& context, const DisplayList& list, int keyCode, int nesting) {
    if (nesting > context.limits.maxNesting) return;
    for (const DisplayObject& o : list) {
        if (const auto* button = o.as<ButtonDefinition>()) {
            DisplayObject* parent = o.parent();
            if (!parent || !parent->clip()) continue;
            for (const ButtonAction& a : button->actions)
                if (a.keyCode != 0 && a.keyCode == keyCode)
                    context.queueActions(*parent->clip(), a.actions);
            continue;
        }
        if (const DisplayList* children = o.children())
            queueKeyConditions(context, *children, keyCode, nesting + 1);
    }
}

}  // namespace

void Player::keyDown(int code, char32_t character) {
    context_.beginStep();
    if (!keys_.press(code, character)) return;
    context_.queueKeyEvent(KeyEvent::Down);
    if (const int keyCode = buttonKeyCode(code, character); keyCode != 0)
        queueKeyConditions(context_, levels_, keyCode, 0);
    if (code == key::kTab) {
        focus_->tab(keys_.isDown(key::kShift));
        focusTextField();
    } else if (code == key::kEnter || code == key::kSpace) {
        DisplayObject* focused = focus_->focused();
        if (focused && context_.scripts && context_.scripts->takesPointer(*focused))
            pointer_->click(*focused);
    }
    context_.runPhases();
}

void Player::keyUp(int code, char32_t character) {
    context_.beginStep();
    if (!keys_.release(code, character)) return;
    context_.queueKeyEvent(KeyEvent::Up);
    context_.runPhases();
}

void Player::setFocus(DisplayObject* instance, bool showRect) {
    context_.beginStep();
    focus_->setFocus(instance, showRect);
    focusTextField();
    context_.runPhases();
}

void Player::focusTextField() {
    // A text field given the focus takes the typing; anything else takes it from the fields.
    DisplayObject* focused = focus_->focused();
    const bool field = focused && focused->kind() == InstanceKind::EditText;
    if (field || text_->focus()) text_->setFocus(field ? focused : nullptr);
}

}  // namespace swf
