#include "key_script.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QString>

#include <array>

#include "control/movie_key_events.h"
#include "control/movie_keys.h"

namespace quelmar_render {
namespace {

constexpr qsizetype kMaxTyped = 10'000;  // characters of one --type

// The modifier keys, in the order they go down.
constexpr std::array<std::pair<Qt::KeyboardModifier, Qt::Key>, 3> kModifierKeys = {{
    {Qt::ShiftModifier, Qt::Key_Shift},
    {Qt::ControlModifier, Qt::Key_Control},
    {Qt::AltModifier, Qt::Key_Alt},
}};

// What a key types with these modifiers, as Qt's text of the event.
QString keyText(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return {};
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const char base = (modifiers & Qt::ShiftModifier) ? 'A' : 'a';
        return QString(QChar(base + (key - Qt::Key_A)));
    }
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) return QString(QChar(int(key)));
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QStringLiteral("\r");
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return QStringLiteral("\t");
        case Qt::Key_Backspace:
            return QStringLiteral("\b");
        case Qt::Key_Escape:
            return QStringLiteral("\x1b");
        case Qt::Key_Delete:
            return QStringLiteral("\x7f");
        default:
            return {};
    }
}

void press(swf::Player& player, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
    control::deliverKeyPress(player, QKeyEvent(QEvent::KeyPress, key, modifiers, text));
}

void release(swf::Player& player, Qt::Key key, Qt::KeyboardModifiers modifiers,
             const QString& text) {
    control::deliverKeyRelease(player, QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}

// The key that types a character on a US keyboard, Key_unknown for none.
Qt::Key keyTyping(char32_t c) {
    if (c >= U'a' && c <= U'z') return Qt::Key(Qt::Key_A + int(c - U'a'));
    if (c >= 0x20 && c <= 0x7e) return Qt::Key(c);
    if (c == U'\n' || c == U'\r') return Qt::Key_Return;
    if (c == U'\t') return Qt::Key_Tab;
    return Qt::Key_unknown;
}

}  // namespace

std::optional<QKeyCombination> parseKeyName(const std::string& name) {
    const QString text = QString::fromStdString(name);
    if (text.trimmed().isEmpty() || text.size() > 64) return std::nullopt;
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (sequence.count() != 1) return std::nullopt;
    const QKeyCombination key = sequence[0];
    const Qt::KeyboardModifiers allowed =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier;
    if (key.key() == Qt::Key_unknown || (key.keyboardModifiers() & ~allowed)) return std::nullopt;
    if (control::classicKeyCode(key.key(), key.keyboardModifiers()) == 0) return std::nullopt;
    return key;
}

bool typeableText(const std::string& utf8) {
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    if (text.isEmpty() || text.size() > kMaxTyped || text.toUtf8().toStdString() != utf8)
        return false;
    for (const char32_t c : text.toUcs4()) {
        if (c == U'\n' || c == U'\r' || c == U'\t') continue;
        if (c < 0x20 || (c >= 0x7f && c < 0xa0)) return false;
    }
    return true;
}

void strikeKey(swf::Player& player, QKeyCombination key) {
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers();
    Qt::KeyboardModifiers held;
    for (const auto& [modifier, modifierKey] : kModifierKeys) {
        if (!(modifiers & modifier)) continue;
        held |= modifier;
        press(player, modifierKey, held, {});
    }
    const QString text = keyText(key.key(), modifiers);
    press(player, key.key(), modifiers, text);
    release(player, key.key(), modifiers, text);
    for (auto it = kModifierKeys.rbegin(); it != kModifierKeys.rend(); ++it) {
        if (!(modifiers & it->first)) continue;
        held &= ~it->first;
        release(player, it->second, held, {});
    }
}

void typeText(swf::Player& player, const std::string& utf8) {
    for (const char32_t c : QString::fromStdString(utf8).toUcs4()) {
        const Qt::Key key = keyTyping(c);
        const QString text =
            key == Qt::Key_Return ? QStringLiteral("\r") : QString::fromUcs4(&c, 1);
        press(player, key, Qt::NoModifier, text);
        release(player, key, Qt::NoModifier, text);
    }
}

}  // namespace quelmar_render
