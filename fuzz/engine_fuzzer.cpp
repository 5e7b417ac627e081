// The whole engine on one input: the format library, the player's timelines and seeks, and
// the renderer with its bitmaps, text, masks, filters and blend modes.
#include <QGuiApplication>

#include "fuzz/engine_run.h"

// Fontconfig keeps what it finds for each new family name where LeakSanitizer cannot see it;
// that one-time cache is not the engine's leak.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Text needs fonts, fonts need an application; the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    // Damaged images make Qt's decoders talk; the fuzzer's output should show findings only.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    swf::fuzzing::playAndDrawQuietly({data, size});
    return 0;
}
