#pragma once

class QMdiArea;

namespace host {

// The frame's Arrange codes, as the runtime numbers them.
inline constexpr int kArrangeCascade = 0;
inline constexpr int kArrangeTileHorizontal = 1;  // one above the other, each the full width
inline constexpr int kArrangeTileVertical = 2;    // side by side
inline constexpr int kArrangeIcons = 3;           // the minimized windows along the bottom

// Arranges the frame's windows; any other code raises "Invalid procedure call".
void arrangeSubWindows(QMdiArea* area, int arrangement);

}  // namespace host
