#pragma once

class QMdiArea;

namespace host {

// The frame's Arrange: 0 cascade, 1 tile horizontally (one above the other, each the full
// width), 2 tile vertically (side by side), 3 line up the minimized windows along the bottom.
// Any other code raises "Invalid procedure call".
void arrangeSubWindows(QMdiArea* area, int arrangement);

}  // namespace host
