#pragma once

// The window runtime: one default instance per window class, reached by class name and loaded
// on first reference; the command-line text; the application's settings; End; and the error
// report for failures no handler traps.

#include "host/runtime_error.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace host {

class Form;

void setFrameClass(const QString& className);

// Window classes are registered once, by class name, before the first reference.
using FormFactory = std::function<std::unique_ptr<Form>()>;
void registerForm(const QString& className, FormFactory make);
template <class T>
void registerForm() {
    registerForm(T::kClassName, [] { return std::make_unique<T>(); });
}
bool isRegistered(const QString& className);
// The frame class: an MDI child that loads while no frame is loaded loads this one first.
template <class T>
void registerFrame() {
    registerForm<T>();
    setFrameClass(T::kClassName);
}
void setFrameClass(const QString& className);

// A reference to the default instance: an unloaded window is loaded first (window and controls
// made from their design settings, load handler run, an MDI child shown in its frame).
Form& form(const QString& className);
template <class T>
T& form() {
    return static_cast<T&>(form(T::kClassName));
}
bool isLoaded(const QString& className);
// The loaded instance, or nullptr; never loads.
Form* loadedForm(const QString& className);
template <class T>
T* loadedForm() {
    return static_cast<T*>(loadedForm(T::kClassName));
}

void Load(const QString& className);
// Destroys the window with its controls; the next reference loads it afresh. Nothing happens
// when it is not loaded.
void Unload(const QString& className);
template <class T>
void Unload() {
    Unload(T::kClassName);
}

// Closes all windows at once and ends the program; no further handler runs.
void End();
bool hasEnded();

// Runs an event handler the way the event loop does: a failure it does not trap shows the
// runtime's error report and the program goes on. Handlers run from inside another handler
// (a load handler run by a reference, a resize handler run by a size change) are called directly,
// so their failures reach the handler that caused them.
void runHandler(const std::function<void()>& handler);
// Wraps a handler for connecting to a Qt signal.
template <class F>
auto guarded(F handler) {
    return [handler = std::move(handler)](auto&&...) { runHandler(handler); };
}
// The report: critical icon, caption "Quelmar", the error's number and description.
void reportError(const RuntimeError& error);

// The command-line text: everything after the program's name as one unsplit string.
QString Command();
void setCommandLine(const QString& text);
// The text a file manager passes on the original platform for these already-split arguments:
// joined by single blanks and wrapped in one pair of double quotes; no arguments give "".
QString commandLineFromArguments(const QStringList& arguments);

// Application settings.
QString applicationTitle();  // "Quelmar"
QString helpFile();          // empty in this build
void setHelpFile(const QString& file);

// Message box (no caption means the application title) and the system beep.
void MsgBox(const QString& text, int icon = 0, const QString& caption = {});
void Beep();

// The MDI frame's window (nullptr when none is loaded) and its native handle.
QWidget* frameWindow();
quintptr frameHandle();

// Unloads every window without running handlers and forgets End; for tests and shutdown.
void resetRuntime();

}  // namespace host
