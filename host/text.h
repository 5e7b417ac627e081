#pragma once

#include <QString>

namespace host {

// The runtime's substring: `length` characters from the 1-based position `start`. A start below 1
// or a negative length raises "Invalid procedure call or argument"; a range past the end is cut.
QString Mid(const QString& text, int start, int length);

}  // namespace host
