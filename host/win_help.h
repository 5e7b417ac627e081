#pragma once

// The host's stand-in for the platform help viewer, called the way the original program called
// it: a window handle, the help file as 8-bit text, a command and its data.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace host {

inline constexpr unsigned kHelpContents = 3;
inline constexpr unsigned kHelpPartialKey = 0x105;

// Asks the interaction to show the file at its contents (kHelpContents) or with a keyword search
// for the zero-terminated 16-bit keyword at `data` (kHelpPartialKey). Returns nonzero when
// something was shown; an empty file name, an unknown command or missing data give 0 and no
// error. Runtime errors of the viewer itself reach the caller.
int WinHelp(quintptr window, const QByteArray& helpFile, unsigned command,
            const std::int16_t* data);

// The help-file setting as 8-bit text for the viewer.
QByteArray toAnsi(const QString& text);

}  // namespace host
