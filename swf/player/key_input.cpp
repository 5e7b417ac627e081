/*
 * Translates key presses into the numbers that button conditions use, and keeps the state behind
 * KeyboardState: the keys held down, the caps lock toggle and the last key with its character.
 * press() and release() refuse a code outside 1 to 255, and release() also a key that is not down,
 * before touching that state.
 */
#include "swf/player/key_input.h"

namespace swf {

int buttonKeyCode(int code, char32_t character) {
    // The character wins over the code. Enter still reaches the switch when it comes with
    // character 13, which is below 32.
    if (character >= 32 && character <= 126) return static_cast<int>(character);
    switch (code) {
        case key::kLeft:
            return 1;
        case key::kRight:
            return 2;
        case key::kHome:
            return 3;
        case key::kEnd:
            return 4;
        case key::kInsert:
            return 5;
        case key::kDelete:
            return 6;
        case key::kBackspace:
            return 8;
        case key::kEnter:
            return 13;
        case key::kUp:
            return 14;
        case key::kDown:
            return 15;
        case key::kPageUp:
            return 16;
        case key::kPageDown:
            return 17;
        case key::kTab:
            return 18;
        case key::kEscape:
            return 19;
        default:
            return 0;
    }
}

bool KeyboardState::press(int code, char32_t character) {
    if (!inRange(code)) return false;
    // A held key repeats its presses; caps lock toggles once per press.
    if (code == key::kCapsLock && !down_.test(std::size_t(code))) capsLock_ = !capsLock_;
    down_.set(std::size_t(code));
    lastCode_ = code;
    lastCharacter_ = character;
    return true;
}

bool KeyboardState::release(int code, char32_t character) {
    if (!isDown(code)) return false;
    down_.reset(std::size_t(code));
    lastCode_ = code;
    lastCharacter_ = character;
    return true;
}

}  // namespace swf
