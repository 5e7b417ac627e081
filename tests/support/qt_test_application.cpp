#include "qt_test_application.h"

#include <QApplication>

namespace host::testing {

void ensureQtApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "quelmar-test";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
}

}  // namespace host::testing
