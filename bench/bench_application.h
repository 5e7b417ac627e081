#pragma once

// The one application object every benchmark shares: a widget application (the movie control
// needs one; text in system fonts needs at least a GUI one), drawing offscreen.

#include <QApplication>

inline bool ensureBenchApplication() {
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "quelmar-bench";
        static char* argv[] = {name, nullptr};
        static QApplication app(argc, argv);
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}
