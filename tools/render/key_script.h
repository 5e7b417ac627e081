#pragma once

// quelmar-render's scripted keyboard. A key is named as Qt names it, with modifiers if wanted
// ("A", "Space", "Left", "Return", "F1", "Shift+Tab", "Ctrl+C"); it is pressed and released,
// its modifiers held around it. Typed text goes a character at a time, each a key pressed
// and released that types it, as a US keyboard would (characters without a key there are
// only typed); a line break is Return, a tab is Tab.

#include <QKeyCombination>

#include <optional>
#include <string>

namespace swf {
class Player;
}

namespace quelmar_render {

// A key by name; none for a name Qt does not know, more than one key, or a key movies never
// see.
std::optional<QKeyCombination> parseKeyName(const std::string& name);
// Whether `utf8` is text --type can type: valid UTF-8, not empty, bounded, and no control
// characters but line breaks and tabs.
bool typeableText(const std::string& utf8);

void strikeKey(swf::Player& player, QKeyCombination key);
void typeText(swf::Player& player, const std::string& utf8);

}  // namespace quelmar_render
