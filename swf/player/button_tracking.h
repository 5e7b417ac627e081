#pragma once

// The state machine of a button under the pointer, as the classic player tracked it. A button
// is idle, under the pointer (over, up), pressed with the pointer on it (over, down) or
// pressed with the pointer gone off it (out, down). Push buttons keep the pointer once pressed:
// they see the release wherever it happens. Menu items (trackAsMenu) let it go when it leaves,
// and a pressed pointer dragged onto one presses it.

#include <cstdint>
#include <optional>

namespace swf {

enum class ButtonState : std::uint8_t { Idle, OverUp, OverDown, OutDown };

// The transitions, by the bit of the button action condition each one runs (the ButtonAction
// condition bits of definitions.h).
enum class ButtonTransition : std::uint16_t {
    IdleToOverUp = 1 << 0,       // roll over
    OverUpToIdle = 1 << 1,       // roll out
    OverUpToOverDown = 1 << 2,   // press
    OverDownToOverUp = 1 << 3,   // release
    OverDownToOutDown = 1 << 4,  // drag out
    OutDownToOverDown = 1 << 5,  // drag over
    OutDownToIdle = 1 << 6,      // release outside
    IdleToOverDown = 1 << 7,     // drag over (menu)
    OverDownToIdle = 1 << 8,     // drag out (menu)
};

struct ButtonStep {
    ButtonState to;
    ButtonTransition transition;
};

// What the pointer does to one button: it is over the button or not, and the mouse button is
// down or not. No step when nothing changes for the button.
std::optional<ButtonStep> nextButtonState(ButtonState from, bool over, bool down, bool menu);

// The button state (ButtonRecord::States bit) shown in a tracking state: a pressed button
// dragged off shows its over state.
std::uint8_t shownState(ButtonState state);

// Index into ButtonDefinition::sounds for a transition, or -1 when it has no sound.
int buttonSoundIndex(ButtonTransition t);

}  // namespace swf
