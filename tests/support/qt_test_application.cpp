#include "qt_test_application.h"

#include <QApplication>

namespace host::testing {

void ensureQtApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "quelmar-test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own globals are already gone and tearing it down crashes.
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
}

}  // namespace host::testing
