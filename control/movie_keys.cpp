#include "control/movie_keys.h"

#include <QKeyEvent>
#include <QKeySequence>

#include <array>
#include <utility>

namespace control {

namespace {

// Keys whose classic code is not their Qt key's own value.
constexpr std::array<std::pair<int, int>, 62> kNamedKeys = {{
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},
    {Qt::Key_AltGr, 18},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    {Qt::Key_Help, 47},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    // Punctuation, and what the same key types shifted.
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},
    // Shifted digits are their digits' keys.
    {Qt::Key_Exclam, 49},
    {Qt::Key_At, 50},
    {Qt::Key_NumberSign, 51},
    {Qt::Key_Dollar, 52},
    {Qt::Key_Percent, 53},
    {Qt::Key_AsciiCircum, 54},
    {Qt::Key_Ampersand, 55},
    {Qt::Key_Asterisk, 56},
    {Qt::Key_ParenLeft, 57},
    {Qt::Key_ParenRight, 48},
    {Qt::Key_Meta, 91},
}};

// The keypad's own codes, by the key Qt reports with the keypad modifier.
int keypadCode(int qtKey) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 96 + (qtKey - Qt::Key_0);
    switch (qtKey) {
        case Qt::Key_Asterisk:
            return 106;
        case Qt::Key_Plus:
            return 107;
        case Qt::Key_Minus:
            return 109;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return 110;
        case Qt::Key_Slash:
            return 111;
        case Qt::Key_Enter:
            return 13;
        default:
            return 0;
    }
}

}  // namespace

int classicKeyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::KeypadModifier) {
        if (const int code = keypadCode(qtKey)) return code;
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 65 + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 48 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F15) return 112 + (qtKey - Qt::Key_F1);
    for (const auto& [key, code] : kNamedKeys)
        if (key == qtKey) return code;
    return 0;
}

char32_t typedCharacter(const QKeyEvent& event) {
    const QString text = event.text();
    if (!text.isEmpty()) {
        const QList<uint> ucs4 = text.toUcs4();
        if (!ucs4.isEmpty()) return static_cast<char32_t>(ucs4.front());
    }
    // Some keys type a control character whatever the platform's text says.
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return 9;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_Delete:
            return 127;
        default:
            return 0;
    }
}

QString typedText(const QKeyEvent& event) {
    QString text;
    for (const QChar c : event.text())
        if (c.isPrint() || c.isSurrogate()) text += c;
    return text;
}

std::optional<swf::TextCommand> textCommandOf(const QKeyEvent& event) {
    using C = swf::TextCommand;
    if (event.matches(QKeySequence::SelectAll)) return C::SelectAll;
    if (event.matches(QKeySequence::Copy)) return C::Copy;
    if (event.matches(QKeySequence::Cut)) return C::Cut;
    if (event.matches(QKeySequence::Paste)) return C::Paste;
    if (event.matches(QKeySequence::Undo)) return C::Undo;
    const bool word = event.modifiers() & Qt::ControlModifier;
    switch (event.key()) {
        case Qt::Key_Backspace:
            return C::Backspace;
        case Qt::Key_Delete:
            return C::Delete;
        case Qt::Key_Left:
            return word ? C::WordLeft : C::Left;
        case Qt::Key_Right:
            return word ? C::WordRight : C::Right;
        case Qt::Key_Up:
            return C::Up;
        case Qt::Key_Down:
            return C::Down;
        case Qt::Key_Home:
            return word ? C::DocumentStart : C::Home;
        case Qt::Key_End:
            return word ? C::DocumentEnd : C::End;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return C::Enter;
        default:
            return std::nullopt;
    }
}

int qtKeyByName(const QString& name) {
    const QKeySequence sequence =
        QKeySequence::fromString(name.trimmed(), QKeySequence::PortableText);
    if (sequence.count() != 1) return 0;
    const QKeyCombination combination = sequence[0];
    if (combination.keyboardModifiers() != Qt::NoModifier) return 0;
    const int key = combination.key();
    return key == Qt::Key_unknown ? 0 : key;
}

}  // namespace control
