#pragma once

// One QApplication for a test executable, made on first use (tests run offscreen).

#include <QApplication>

namespace swf::testing {

inline QApplication& qtApplication() {
    static int argc = 1;
    static char name[] = "quelmar-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace swf::testing

#include <QString>

#include <ostream>

// Lets test failures print Qt text readably.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
