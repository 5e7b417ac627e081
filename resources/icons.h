#pragma once

#include <QIcon>
#include <QPixmap>

class QPainter;

// The program's own icons, drawn in code so that no image file has to travel with it.
namespace resources {

QIcon frameIcon();    // the frame window; the support box shows it too
QIcon movieIcon();    // the movie window
QIcon supportIcon();  // the support box

// The sizes, in pixels, at which icons are drawn for windows and written for the icon theme.
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The drawings of the frame and movie icons on a 32 x 32 canvas; the desktop's icon theme files
// (the program's icon, the movie file type's icon) are made from them.
void drawFrameIcon(QPainter& painter);
void drawMovieIcon(QPainter& painter);

// A 32 x 32 image of an icon, as the support box's picture boxes show it.
QPixmap iconImage(const QIcon& icon);

}  // namespace resources
