// The quelmar executable: plays Flash movies in an MDI frame.

#include "app/forms.h"
#include "host/application.h"
#include "host/runtime.h"

#include <cstdio>
#include <cstring>

namespace {
const char kUsage[] =
    "Usage: quelmar [MOVIE]\n"
    "Plays a Flash movie (SWF file) in the Quelmar frame window.\n"
    "\n"
    "  MOVIE      path of a movie file; every argument together is taken as one path\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "With no movie the frame opens empty; use File > Open to choose one.\n";
}

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("quelmar %s\n", QUELMAR_VERSION);
        return 0;
    }
    host::Application application(argc, argv);
    host::setCommandLine(host::commandLineFromArguments(application.arguments().mid(1)));
    app::registerForms();
    app::start();
    if (host::hasEnded()) return 0;
    return application.exec();
}
