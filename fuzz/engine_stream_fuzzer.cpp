// The engine on a movie that arrives in pieces, as from the web: the player and renderer work
// on a movie that grows under them.
#include <QGuiApplication>

#include "fuzz/engine_run.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    swf::fuzzing::playStreamedQuietly({data, size});
    return 0;
}
