/*
 * Registers the frame, movie window and dialogs, which main() does before start() asks the runtime
 * for Main.
 */
#include "app/forms.h"

#include "app/main_form.h"
#include "dialogs/dialogs.h"
#include "host/runtime.h"
#include "movie/player.h"

namespace app {

void registerForms() {
    host::registerFrame<Main>();
    host::registerForm<movie::Player>();
    dialogs::registerForms();
}

void start() {
    host::runHandler([] { host::form<Main>().Show(); });
}

}  // namespace app
