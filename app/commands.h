#pragma once

#include "host/menu.h"

#include <QString>

namespace app {

// Shows a dialog window modally; returns once it has been unloaded.
void showDialog(const QString& className);

// Connects the playback, view and help commands of the menu bar.
void connectMovieCommands(host::MenuBar& menus);

}  // namespace app
