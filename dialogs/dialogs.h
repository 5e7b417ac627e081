#pragma once

namespace dialogs {

// Registers frmOpen and frmSupport with the window runtime.
void registerForms();

}  // namespace dialogs
