#pragma once

#include <QString>

namespace control {

// A byte count as people read it: "512 bytes", "12.5 KB", "3.2 MB" (units of 1024).
QString byteSizeText(qint64 bytes);

}  // namespace control
