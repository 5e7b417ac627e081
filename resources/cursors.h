#pragma once

#include <QCursor>
#include <QImage>
#include <QPoint>

// The program's own mouse pointers, drawn in code.
namespace resources {

// The pointing hand over the support box's address labels: 32 x 32, the tip of the index
// finger at the hot spot.
inline constexpr QPoint kHandHotSpot{12, 4};
QImage handCursorImage();
QCursor handCursor();

}  // namespace resources
