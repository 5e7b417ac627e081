/*
 * Shows the runtime's file-open dialog and stores the choice in FileName; an empty answer counts
 * as a cancel, which raises an error only on request.
 */
#include "dialogs/common_dialog.h"

#include "host/interaction.h"
#include "host/runtime_error.h"

namespace dialogs {

namespace {
constexpr int kCancelSelected = 32755;
}

CommonDialog::CommonDialog(QObject* owner) : QObject(owner) {}

void CommonDialog::ShowOpen() {
    const QString chosen = host::interaction().openFile({DialogTitle, Filter, FileName});
    if (!chosen.isEmpty()) {
        FileName = chosen;
        return;
    }
    if (CancelError) throw host::RuntimeError(kCancelSelected, "Cancel was selected.");
}

}  // namespace dialogs
