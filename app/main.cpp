// The quelmar executable: plays Flash movies in an MDI frame.

#include "app/forms.h"
#include "control/movie_scripts.h"
#include "host/application.h"
#include "host/runtime.h"

#include <QGuiApplication>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
const char kUsage[] =
    "Usage: quelmar [--trace] [MOVIE]\n"
    "Plays a Flash movie (SWF file) in the Quelmar frame window.\n"
    "\n"
    "  MOVIE      a movie file, a file: URL or a web address (http, https); every\n"
    "             argument together is taken as one movie\n"
    "  --trace    print each line the movie's scripts trace on standard error\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "With no movie the frame opens empty; use File > Open to choose one.\n";

const char kNoDisplay[] =
    "quelmar: cannot open a window: no usable display. Start it in a desktop session, on a\n"
    "virtual display (xvfb-run -a quelmar MOVIE), or with QT_QPA_PLATFORM=offscreen.\n";

QtMessageHandler previousHandler = nullptr;

// Qt aborts a program whose display cannot be reached, which looks like a crash; while the
// application connects to the display, a fatal message ends it with a plain word instead.
void reportFailedStart(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        if (previousHandler) previousHandler(type, context, text);
        return;
    }
    std::fprintf(stderr, "%s\n%s", qPrintable(text), kNoDisplay);
    std::_Exit(1);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("quelmar %s\n", QUELMAR_VERSION);
        return 0;
    }
    previousHandler = qInstallMessageHandler(reportFailedStart);
    host::Application application(argc, argv);
    qInstallMessageHandler(previousHandler);
    // The desktop matches the windows to the desktop entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUELMAR_APP_ID));
    // --trace first: the scripts' trace() lines go to standard error; the rest is the movie.
    QStringList arguments = application.arguments().mid(1);
    if (!arguments.isEmpty() && arguments.front() == QStringLiteral("--trace")) {
        control::MovieScripts::setTraceStream(stderr);
        arguments.removeFirst();
    }
    host::setCommandLine(host::commandLineFromArguments(arguments));
    app::registerForms();
    app::start();
    if (host::hasEnded()) return 0;
    return application.exec();
}
