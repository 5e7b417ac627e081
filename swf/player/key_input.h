#pragma once

// The keyboard as movies see it: keys by their classic key codes (the values of Key.LEFT,
// Key.ENTER and the rest; letters are their capitals' codes, digits theirs, F1 is 112), the
// keys held down, and the last key pressed with the character it typed. A host maps its own
// keys to these codes (the movie control does it for Qt's).

#include <bitset>
#include <cstdint>

namespace swf {

namespace key {
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kShift = 16;
inline constexpr int kControl = 17;
inline constexpr int kAlt = 18;
inline constexpr int kCapsLock = 20;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int kPageUp = 33;
inline constexpr int kPageDown = 34;
inline constexpr int kEnd = 35;
inline constexpr int kHome = 36;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
inline constexpr int kInsert = 45;
inline constexpr int kDelete = 46;
inline constexpr int kF1 = 112;
// Codes run from 0 to 255.
inline constexpr int kCodeCount = 256;
}  // namespace key

enum class KeyEvent : std::uint8_t { Down, Up };

// The key a button's key-press condition (DefineButton2) names for a key pressed: the
// character typed when it is printable ASCII (32 to 126), else the condition's own numbers for
// the keys that type none (1 left, 2 right, 3 home, 4 end, 5 insert, 6 delete, 8 backspace,
// 13 enter, 14 up, 15 down, 16 page up, 17 page down, 18 tab, 19 escape); 0 for any other.
int buttonKeyCode(int code, char32_t character);

class KeyboardState {
  public:
    bool isDown(int code) const { return inRange(code) && down_.test(std::size_t(code)); }
    // Whether caps lock is on, as the key's presses toggle it.
    bool capsLock() const { return capsLock_; }
    // The last key pressed or released, and the character it typed (0 for none).
    int lastCode() const { return lastCode_; }
    char32_t lastCharacter() const { return lastCharacter_; }

    // False when nothing changes: a code out of range, or a release of a key not down.
    bool press(int code, char32_t character);
    bool release(int code, char32_t character);
    // Everything up at once (the window lost the keyboard).
    void releaseAll() { down_.reset(); }

  private:
    static bool inRange(int code) { return code > 0 && code < key::kCodeCount; }
    std::bitset<key::kCodeCount> down_;
    bool capsLock_ = false;
    int lastCode_ = 0;
    char32_t lastCharacter_ = 0;
};

}  // namespace swf
