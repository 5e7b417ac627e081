#pragma once

// Pieces the runtime's own files share; not for windows or tests.

#include <QMargins>

class QMdiSubWindow;

namespace host {

class Form;

// The loaded MDI frame, loading the registered frame class when needed.
Form& frameForm();

// The space a child window's title bar and borders take around its client area.
QMargins subWindowMargins(QMdiSubWindow* window);

// Held while a modal window runs its loop: windows unloaded meanwhile are deleted only once
// control is back in the outer event loop.
struct ModalScope {
    ModalScope();
    ~ModalScope();
};

}  // namespace host
