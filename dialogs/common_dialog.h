#pragma once

// The common dialog component of a window: not visible itself, it shows the runtime's modal
// file-open dialog with its title and filter and keeps the chosen name in FileName.

#include <QObject>
#include <QString>

namespace dialogs {

class CommonDialog : public QObject {
    Q_OBJECT
  public:
    explicit CommonDialog(QObject* owner);

    QString DialogTitle;
    // "Description|pattern|Description|pattern...", as the runtime writes filters.
    QString Filter;
    // The chosen path; empty until something has been chosen in this component's life. A
    // cancelled dialog leaves it as it was.
    QString FileName;
    // When true, a cancelled dialog raises error 32755.
    bool CancelError = false;

    void ShowOpen();
};

}  // namespace dialogs
