#pragma once

// A key event reaching the movie, the one way the movie window and quelmar-render's scripted
// keys both deliver it: the classic key code to scripts and buttons (Key listeners, key-press
// conditions, Tab and Enter on the focus), then to the text field with the focus the editing
// command the key gives or the text it types.

class QKeyEvent;

namespace swf {
class Player;
}

namespace control {

void deliverKeyPress(swf::Player& player, const QKeyEvent& event);
// A held key repeats its press only: an auto-repeated release is dropped.
void deliverKeyRelease(swf::Player& player, const QKeyEvent& event);

}  // namespace control
