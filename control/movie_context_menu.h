#pragma once

// The movie control's right-click menu (built by FlashControl::contextMenuAt): the movie's own
// items first, then, with the control's Menu setting on and the movie not hiding them, the
// built-in entries, then the user's own: clearing the movie's saved data and About Quelmar.

#include <QString>

#include <string_view>

namespace control {

inline constexpr const char* kAboutCaption = "About Quelmar";

// Zoom In and Zoom Out step the percent of the stage shown by this much, within these bounds
// (the view never shows more than the whole stage from the menu).
inline constexpr int kMenuZoomStep = 20;
inline constexpr int kMenuZoomMin = 20;
inline constexpr int kMenuZoomMax = 100;

// A caption of the movie's as a menu entry's text: "&" stays a character, never a mnemonic.
QString menuEntryText(std::string_view utf8Caption);

}  // namespace control
