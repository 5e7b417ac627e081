#pragma once

// The mouse cursor a movie asks for where the pointer is: the hand over an active button or
// clip that wants it, the I-beam over selectable text, none at all while the movie has hidden
// it (Mouse.hide), the arrow elsewhere. The player answers it (Player::cursor); the window
// shows the cursor of its own that goes with it.

#include <cstdint>

namespace swf {

enum class Cursor : std::uint8_t { Arrow, Hand, IBeam, Hidden };

}  // namespace swf
