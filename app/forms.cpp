#include "app/forms.h"

#include "app/main_form.h"
#include "host/runtime.h"
#include "movie/player.h"

// The dialogs join the build through this header when they exist.
#if __has_include("dialogs/dialogs.h")
#include "dialogs/dialogs.h"
#define QUELMAR_HAS_DIALOGS 1
#endif

namespace app {

void registerForms() {
    host::registerFrame<Main>();
    host::registerForm<movie::Player>();
#ifdef QUELMAR_HAS_DIALOGS
    dialogs::registerForms();
#endif
}

void start() {
    host::runHandler([] { host::form<Main>().Show(); });
}

}  // namespace app
