#include "control/movie_key_events.h"

#include <QKeyEvent>

#include "control/movie_keys.h"
#include "swf/player/player.h"

namespace control {

void deliverKeyPress(swf::Player& player, const QKeyEvent& event) {
    const int code = classicKeyCode(event.key(), event.modifiers());
    if (code != 0) player.keyDown(code, typedCharacter(event));
    // A field with the focus takes the editing keys and the text typed.
    const auto command = textCommandOf(event);
    const QString text = typedText(event);
    if (command && player.textFocus()) {
        player.textCommand(*command, event.modifiers() & Qt::ShiftModifier);
    } else if (!text.isEmpty() && !(event.modifiers() & Qt::ControlModifier)) {
        player.textInput(text.toStdString());
    }
}

void deliverKeyRelease(swf::Player& player, const QKeyEvent& event) {
    if (event.isAutoRepeat()) return;
    const int code = classicKeyCode(event.key(), event.modifiers());
    if (code != 0) player.keyUp(code, typedCharacter(event));
}

}  // namespace control
