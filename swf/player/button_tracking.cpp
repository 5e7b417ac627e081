/*
 * A button's next state follows from its current one and the pointer, and the result then selects
 * the picture and the sound. Nothing is stored here, so the caller keeps the state and passes it
 * back in. A call takes at most one step, and the same input may give another on the next call.
 */
#include "swf/player/button_tracking.h"

#include "swf/format/definitions.h"

namespace swf {

std::optional<ButtonStep> nextButtonState(ButtonState from, bool over, bool down, bool menu) {
    using S = ButtonState;
    using T = ButtonTransition;
    switch (from) {
        case S::Idle:
            if (!over) return std::nullopt;
            if (!down) return ButtonStep{S::OverUp, T::IdleToOverUp};
            // A pressed pointer arriving presses a menu item; a push button waits for it to
            // come up.
            if (menu) return ButtonStep{S::OverDown, T::IdleToOverDown};
            return std::nullopt;
        case S::OverUp:
            // Leaving is tested before pressing, so a press that arrives together with the
            // pointer's exit does not press the button.
            if (!over) return ButtonStep{S::Idle, T::OverUpToIdle};
            if (down) return ButtonStep{S::OverDown, T::OverUpToOverDown};
            return std::nullopt;
        case S::OverDown:
            // The release is tested first, for menu items too; off the button it goes straight to
            // Idle without passing through OutDown.
            if (!down)
                return ButtonStep{over ? S::OverUp : S::Idle,
                                  over ? T::OverDownToOverUp : T::OverDownToIdle};
            if (over) return std::nullopt;
            if (menu) return ButtonStep{S::Idle, T::OverDownToIdle};
            return ButtonStep{S::OutDown, T::OverDownToOutDown};
        case S::OutDown:
            // A pointer that is back on the button but already up still ends in Idle; the next
            // call with the same input then steps to OverUp.
            if (!down) return ButtonStep{S::Idle, T::OutDownToIdle};
            if (over) return ButtonStep{S::OverDown, T::OutDownToOverDown};
            return std::nullopt;
    }
    return std::nullopt;
}

std::uint8_t shownState(ButtonState state) {
    switch (state) {
        case ButtonState::Idle:
            return ButtonRecord::kUp;
        case ButtonState::OverUp:
        case ButtonState::OutDown:
            return ButtonRecord::kOver;
        case ButtonState::OverDown:
            return ButtonRecord::kDown;
    }
    return ButtonRecord::kUp;
}

int buttonSoundIndex(ButtonTransition t) {
    switch (t) {
        case ButtonTransition::OverUpToIdle:
            return 0;
        case ButtonTransition::IdleToOverUp:
            return 1;
        case ButtonTransition::OverUpToOverDown:
        case ButtonTransition::IdleToOverDown:
            return 2;
        case ButtonTransition::OverDownToOverUp:
            return 3;
        // Dragging off or back and releasing outside are silent, so callers must check for -1
        // before indexing.
        default:
            return -1;
    }
}

}  // namespace swf
