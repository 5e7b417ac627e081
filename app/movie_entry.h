#pragma once

// What the desktop hands the program - a command-line argument, a dropped file or address - as
// the entry the Open dialog would take for it.

#include <QString>

class QMimeData;

namespace app {

// A file: URL naming a local file becomes the file's path, so it opens and is captioned as that
// file is; any other text is kept as it is.
QString entryFromDesktop(const QString& text);

// The entry a drag carries: its first URL (a local file as its path, an http or https address
// as written), or else its text when that is one such URL. Empty when it carries nothing
// the player opens, or an entry longer than the dialog's box takes.
QString droppedEntry(const QMimeData& data);

}  // namespace app
