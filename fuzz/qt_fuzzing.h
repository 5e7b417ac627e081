#pragma once

// What the fuzzers of the Qt-side engine set up before their first input. Include it from the
// fuzzer's own source only (it defines the sanitizer's suppressions for that program).

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QThreadPool>
#include <QtGlobal>
#include <cstdlib>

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
//
// A fuzzer never returns from main, so its application is a static, torn down at exit after
// whatever Qt created since. The renderer draws on a thread of Qt's pool, and that thread's
// font cache is freed only when the thread ends while the cache's thread storage still
// exists; a program that destroys its application in main ends the pool's threads first. Here
// the font cache's storage is made before the exit hook that ends the pool's threads, so that
// the hook runs before the storage goes and the leak check sees what the engine itself left.
inline void startGuiApplication(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    silenceQt();
    (void)QFontMetricsF(QFont()).height();
    std::atexit([] { QThreadPool::globalInstance()->waitForDone(); });
}

}  // namespace swf::fuzzing
