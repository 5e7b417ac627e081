#pragma once

#include <QIcon>
#include <QPixmap>

// The program's own icons, drawn in code so that no image file has to travel with it.
namespace resources {

QIcon frameIcon();    // the frame window; the support box shows it too
QIcon movieIcon();    // the movie window
QIcon supportIcon();  // the support box

// A 32 x 32 image of an icon, as the support box's picture boxes show it.
QPixmap iconImage(const QIcon& icon);

}  // namespace resources
