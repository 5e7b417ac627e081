/*
 * Stores the application title at start-up and wraps Qt's event delivery, so that an exception
 * escaping a handler becomes a reported RuntimeError and the event counts as not handled.
 */
#include "host/application.h"

#include "host/runtime.h"

namespace host {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(applicationTitle());
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const RuntimeError& error) {
        reportError(error);
    } catch (const std::exception& error) {
        reportError(RuntimeError(51, QString("Internal error: %1").arg(error.what())));
    } catch (...) {
        reportError(RuntimeError(51, "Internal error"));
    }
    return false;
}

}  // namespace host
