#pragma once

// What the fuzzers of the Qt-side engine set up before their first input. Include it from the
// fuzzer's own source only (it defines the sanitizer's suppressions for that program).

#include <QGuiApplication>
#include <QtGlobal>

// Fontconfig keeps what it finds for each new family name where LeakSanitizer cannot see it;
// that one-time cache is not the engine's leak.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace swf::fuzzing {

// Damaged images make Qt's decoders talk; the fuzzer's output should show findings only.
inline void silenceQt() {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

// Text needs fonts, fonts need an application; the offscreen platform needs no display.
inline void startGuiApplication(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    silenceQt();
}

}  // namespace swf::fuzzing
