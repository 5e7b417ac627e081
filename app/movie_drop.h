#pragma once

// Dropping a movie file or a web address onto the frame, or onto a movie window inside it, opens
// it as File > Open with that entry does: a fresh movie window, captioned and fitted.

class QWidget;

namespace app {

// Makes the frame's window take drops; the drag is refused (no drop cursor) unless it carries
// an entry (see droppedEntry). The movie opens once the drop has been answered, from the event
// loop, so the program the drag came from is not kept waiting by an error box.
void acceptMovieDrops(QWidget* frameWindow);

}  // namespace app
