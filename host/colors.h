#pragma once

#include <QColor>

namespace host {

// A colour as the window runtime writes it: 0x00BBGGRR, or 0x800000nn for system colour nn
// (taken from the application's palette where Qt has the same role).
QColor runtimeColor(quint32 value);

}  // namespace host
