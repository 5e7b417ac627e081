#include "app/commands.h"

#include "host/form.h"
#include "host/runtime.h"

namespace app {

void showDialog(const QString& className) {
    if (!host::isRegistered(className)) return;
    host::form(className).Show(host::Form::kModal);
}

void connectMovieCommands(host::MenuBar&) {}

}  // namespace app
