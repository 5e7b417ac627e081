/*
 * Hands the open and support forms to the window runtime as types, not instances.
 */
#include "dialogs/dialogs.h"

#include "dialogs/open_form.h"
#include "dialogs/support_form.h"
#include "host/runtime.h"

namespace dialogs {

void registerForms() {
    host::registerForm<frmOpen>();
    host::registerForm<frmSupport>();
}

}  // namespace dialogs
