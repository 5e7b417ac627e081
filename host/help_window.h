#pragma once

#include "host/interaction.h"

class QWidget;

namespace host {

// Our stand-in for the platform help viewer: a small window showing a help file (plain text or
// HTML) at its contents, or with an empty keyword search ready for typing.
QWidget* openHelpWindow(const HelpRequest& request);

}  // namespace host
