// Qt's keys as movies know them: the classic key code of every kind of key, the character a
// key event types, and keys by the names Qt gives them.

#include "control/movie_keys.h"
#include "qt_test_application.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

namespace {

using control::classicKeyCode;

// Checks classicKeyCode() on the key and the modifiers together, since the same Qt key can have
// two codes: Key_0 is 48 on the main row and 96 with KeypadModifier.
TEST(MovieKeys, EveryKindOfKeyHasItsClassicCode) {
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        int code;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, pad = Qt::KeypadModifier;
    // Some codes follow a rule: keypad digits are 96 plus the digit, so 7 gives 103, and function
    // keys are 111 plus their number, so F12 gives 123. Enter and the left arrow keep 13 and 37 on
    // the keypad. Shifted symbols go back to their key, so the exclamation mark gives 49, the code
    // of 1. A result of 0 means that there is no classic code.
    const std::vector<Case> cases = {
        // Letters (shifted or not) and digits are their capitals' and digits' codes.
        {Qt::Key_A, none, 65},
        {Qt::Key_Z, Qt::ShiftModifier, 90},
        {Qt::Key_M, none, 77},
        {Qt::Key_0, none, 48},
        {Qt::Key_9, none, 57},
        // Arrows and the keys around them.
        {Qt::Key_Left, none, 37},
        {Qt::Key_Up, none, 38},
        {Qt::Key_Right, none, 39},
        {Qt::Key_Down, none, 40},
        {Qt::Key_Home, none, 36},
        {Qt::Key_End, none, 35},
        {Qt::Key_PageUp, none, 33},
        {Qt::Key_PageDown, none, 34},
        {Qt::Key_Insert, none, 45},
        {Qt::Key_Delete, none, 46},
        // Editing keys.
        {Qt::Key_Backspace, none, 8},
        {Qt::Key_Tab, none, 9},
        {Qt::Key_Backtab, none, 9},
        {Qt::Key_Return, none, 13},
        {Qt::Key_Enter, none, 13},
        {Qt::Key_Escape, none, 27},
        {Qt::Key_Space, none, 32},
        // Function keys.
        {Qt::Key_F1, none, 112},
        {Qt::Key_F12, none, 123},
        {Qt::Key_F15, none, 126},
        // Modifiers and locks.
        {Qt::Key_Shift, none, 16},
        {Qt::Key_Control, none, 17},
        {Qt::Key_Alt, none, 18},
        {Qt::Key_CapsLock, none, 20},
        {Qt::Key_NumLock, none, 144},
        {Qt::Key_ScrollLock, none, 145},
        {Qt::Key_Pause, none, 19},
        // The keypad's own codes.
        {Qt::Key_0, pad, 96},
        {Qt::Key_7, pad, 103},
        {Qt::Key_9, pad, 105},
        {Qt::Key_Asterisk, pad, 106},
        {Qt::Key_Plus, pad, 107},
        {Qt::Key_Minus, pad, 109},
        {Qt::Key_Period, pad, 110},
        {Qt::Key_Slash, pad, 111},
        {Qt::Key_Enter, pad, 13},
        {Qt::Key_Left, pad, 37},
        // Punctuation, shifted or not, is the key it is typed with.
        {Qt::Key_Semicolon, none, 186},
        {Qt::Key_Colon, Qt::ShiftModifier, 186},
        {Qt::Key_Equal, none, 187},
        {Qt::Key_Comma, none, 188},
        {Qt::Key_Minus, none, 189},
        {Qt::Key_Underscore, Qt::ShiftModifier, 189},
        {Qt::Key_Period, none, 190},
        {Qt::Key_Slash, none, 191},
        {Qt::Key_QuoteLeft, none, 192},
        {Qt::Key_BracketLeft, none, 219},
        {Qt::Key_Backslash, none, 220},
        {Qt::Key_BracketRight, none, 221},
        {Qt::Key_Apostrophe, none, 222},
        {Qt::Key_Exclam, Qt::ShiftModifier, 49},
        {Qt::Key_ParenRight, Qt::ShiftModifier, 48},
        // Keys movies never see.
        {Qt::Key_VolumeUp, none, 0},
        {Qt::Key_unknown, none, 0},
        {Qt::Key_Eacute, none, 0},
    };
    for (const Case& c : cases) {
        // Names the key in a failure message, where the two numbers alone would not show which row
        // went wrong.
        SCOPED_TRACE(QKeySequence(c.qtKey).toString().toStdString());
        EXPECT_EQ(classicKeyCode(c.qtKey, c.modifiers), c.code);
    }
}

TEST(MovieKeys, TheCharacterAndTextAKeyEventTypes) {
    host::testing::ensureQtApplication();
    struct Case {
        int key;
        QString text;
        char32_t character;
        QString typed;
    };
    // The character comes from the event's text where there is one, so Key_A gives either "a" or
    // "A". Return and Escape with empty text still give 13 and 27, taken from the key. The typed
    // text leaves control characters out: Return carries "\r" but types nothing, while a space
    // counts as both character and text.
    const std::vector<Case> cases = {
        {Qt::Key_A, "a", U'a', "a"},
        {Qt::Key_A, "A", U'A', "A"},
        {Qt::Key_E, QString::fromUtf8("é"), U'é', QString::fromUtf8("é")},
        {Qt::Key_Return, "\r", 13, ""},
        {Qt::Key_Return, "", 13, ""},
        {Qt::Key_Backspace, "\b", 8, ""},
        {Qt::Key_Escape, "", 27, ""},
        {Qt::Key_Space, " ", 32, " "},
        {Qt::Key_Left, "", 0, ""},
        {Qt::Key_F1, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The modifiers stay empty even for the capital A, so its case can come only from the
        // text.
        const QKeyEvent event(QEvent::KeyPress, c.key, Qt::NoModifier, c.text);
        EXPECT_EQ(control::typedCharacter(event), c.character);
        EXPECT_EQ(control::typedText(event), c.typed);
    }
}

TEST(MovieKeys, KeysByTheNamesQtGivesThem) {
    // "5" is the name of the digit key, not a key number. "Ctrl+A" and "A,B" are valid key
    // sequences in Qt, but one carries a modifier and the other has two keys, so neither names a
    // single plain key and both give 0, just like an empty or unknown name.
    const std::vector<std::pair<QString, int>> cases = {
        {"A", Qt::Key_A},
        {"Space", Qt::Key_Space},
        {"Left", Qt::Key_Left},
        {"Return", Qt::Key_Return},
        {"F1", Qt::Key_F1},
        {"PgUp", Qt::Key_PageUp},
        {"Esc", Qt::Key_Escape},
        {"5", Qt::Key_5},
        {"Tab", Qt::Key_Tab},
        {"", 0},
        {"Nonsense", 0},
        {"Ctrl+A", 0},
        {"A,B", 0},
    };
    // Qt::Key values and the 0 for no key are both compared as plain int, which is why the table
    // can mix them.
    for (const auto& [name, key] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(control::qtKeyByName(name), key);
    }
}

}  // namespace
