#pragma once

// Qt's keys as movies know them: the classic key code of each key (key_input.h in the engine),
// and the character a key event types.

#include <QString>
#include <Qt>

#include <optional>

#include "swf/player/text_input.h"

class QKeyEvent;

namespace control {

// The classic key code of a Qt key (Qt::Key), 0 for a key movies never see. Keys of the keypad
// (Qt::KeypadModifier) have codes of their own: digits 96 to 105, * 106, + 107, - 109, . 110,
// / 111. Shifted punctuation is the key it is typed with on a US keyboard.
int classicKeyCode(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The character a key event types, as getAscii reports it (control characters too: 13 for
// Enter, 8 for Backspace, 27 for Escape); 0 when it types none.
char32_t typedCharacter(const QKeyEvent& event);

// The text a key event types into a field: its printable characters, empty for none.
QString typedText(const QKeyEvent& event);

// The editing command a key event gives a text field with the focus (Backspace, arrows,
// Home and End, Ctrl+A, C, X, V, Z...); none for a key that edits nothing.
std::optional<swf::TextCommand> textCommandOf(const QKeyEvent& event);

// A key by the name Qt gives it ("A", "Space", "Left", "Return", "F1", "PgUp"); 0 when the
// name is none Qt knows, or names more than one key.
int qtKeyByName(const QString& name);

}  // namespace control
