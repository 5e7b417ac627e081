/*
 * Keeps the window runtime's state in one object and runs the forms' lives through it. form()
 * creates and loads a class's default instance on first use; Unload and End take instances off the
 * list and dispose of them. Handlers run through runHandler, which turns exceptions into message
 * boxes and counts its nesting, so that dispose knows when deletion has to wait. A class must be
 * registered before it is asked for. Nothing here locks, so all of it belongs on the GUI thread.
 */
#include "host/runtime.h"

#include "host/form.h"
#include "host/interaction.h"
#include "host/runtime_internal.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QWidget>

#include <algorithm>
#include <map>
#include <vector>

namespace host {

struct FormLifecycle {
    static void load(Form& f) { f.load(); }
    static void prepareUnload(Form& f) {
        // Done before the window test, so that a modal loop is told to quit even when the window
        // is already gone.
        f.quitModalLoop();
        if (!f.window_) return;
        // Removed before hiding, so that the form no longer sees the events this causes.
        f.window_->removeEventFilter(&f);
        f.window_->hide();
        if (f.subWindow_ && f.subWindow_->mdiArea())
            f.subWindow_->mdiArea()->removeSubWindow(f.subWindow_);
    }
};

namespace {
struct RuntimeState {
    std::map<QString, FormFactory> classes;
    // The class frameForm() loads when no frame is loaded yet; empty when none was set.
    QString frameClass;
    // Loaded instances in load order, so that End closes the newest first.
    std::vector<std::pair<QString, std::unique_ptr<Form>>> loaded;
    QString commandLine;
    QString helpFile;
    // Once set, runHandler drops every call until resetRuntime clears it.
    bool ended = false;
    // Counters, not flags, because handlers nest: one that shows a modal window has others running
    // inside it.
    int handlerDepth = 0;
    int modalDepth = 0;
};

// Built on first use, so a registration made during static initialisation already finds it.
RuntimeState& state() {
    static RuntimeState s;
    return s;
}

auto findLoaded(const QString& name) {
    auto& loaded = state().loaded;
    return std::find_if(loaded.begin(), loaded.end(),
                        [&](const auto& p) { return p.first == name; });
}

// Expects a form already taken off the loaded list. With both depths at 0 it is deleted on return;
// from a click handler the depth is 1, so deletion is left to the event loop.
void dispose(std::unique_ptr<Form> f) {
    FormLifecycle::prepareUnload(*f);
    // A window may be unloaded by its own handler, with its widgets still on the call stack.
    if (state().handlerDepth > 0 || state().modalDepth > 0) f.release()->deleteLater();
}

struct HandlerScope {
    HandlerScope() { ++state().handlerDepth; }
    ~HandlerScope() { --state().handlerDepth; }
};
}  // namespace

ModalScope::ModalScope() {
    ++state().modalDepth;
}
ModalScope::~ModalScope() {
    --state().modalDepth;
}

void registerForm(const QString& className, FormFactory make) {
    state().classes[className] = std::move(make);
}
bool isRegistered(const QString& className) {
    return state().classes.count(className) != 0;
}
void setFrameClass(const QString& className) {
    state().frameClass = className;
}

Form* loadedForm(const QString& className) {
    auto found = findLoaded(className);
    return found == state().loaded.end() ? nullptr : found->second.get();
}

bool isLoaded(const QString& className) {
    return loadedForm(className) != nullptr;
}

Form& form(const QString& className) {
    if (Form* f = loadedForm(className)) return *f;
    auto cls = state().classes.find(className);
    if (cls == state().classes.end())
        throw RuntimeError(RuntimeError::kObjectRequired,
                           "Object required: no window '" + className + "'");
    // The kind is known only from an instance, so one is made before the frame is considered. If
    // loading the frame loaded this class too, this instance is discarded without having been
    // loaded.
    std::unique_ptr<Form> made = cls->second();
    if (made->kind() == Form::Kind::MdiChild) {
        // The frame loads completely first; its load handler may itself load this class.
        frameForm();
        if (Form* meanwhile = loadedForm(className)) return *meanwhile;
    }
    Form* f = made.get();
    // Loaded from here on: the load handler may reference its own window.
    state().loaded.emplace_back(className, std::move(made));
    FormLifecycle::load(*f);
    return *f;
}

void Load(const QString& className) {
    form(className);
}

void Unload(const QString& className) {
    auto found = findLoaded(className);
    if (found == state().loaded.end()) return;
    std::unique_ptr<Form> f = std::move(found->second);
    // Off the list before disposal, so that the class already counts as unloaded while its window
    // is being taken down.
    state().loaded.erase(found);
    dispose(std::move(f));
}

Form& frameForm() {
    // Goes by kind, so a loaded frame is used whatever its class name. A frame still running its
    // load handler is already listed, so it is found and not loaded again.
    for (auto& [name, f] : state().loaded)
        if (f->kind() == Form::Kind::MdiFrame) return *f;
    if (state().frameClass.isEmpty())
        throw RuntimeError(RuntimeError::kObjectRequired, "Object required: no frame window");
    return form(state().frameClass);
}

// Unlike frameForm() this never loads anything; dialogs opened before the frame exists simply have
// no parent.
QWidget* frameWindow() {
    for (auto& [name, f] : state().loaded)
        if (f->kind() == Form::Kind::MdiFrame) return f->window();
    return nullptr;
}

quintptr frameHandle() {
    QWidget* frame = frameWindow();
    if (!frame)
        throw RuntimeError(RuntimeError::kObjectRequired, "Object required: no frame window");
    return static_cast<quintptr>(frame->winId());
}

// The title bar's height goes on top and the frame width on the other three sides: title 24 and
// border 4 give left 4, top 24, right 4, bottom 4.
QMargins subWindowMargins(QMdiSubWindow* window) {
    QStyleOptionTitleBar option;
    option.initFrom(window);
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, window);
    const int border =
        window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    return QMargins(border, title, border, border);
}

void End() {
    // Set first, so that handlers set off by the closing windows do not run.
    state().ended = true;
    auto& loaded = state().loaded;
    while (!loaded.empty()) {
        std::unique_ptr<Form> f = std::move(loaded.back().second);
        loaded.pop_back();
        dispose(std::move(f));
    }
    // This only asks the event loop to stop; the handler that called End still runs to its own
    // end.
    QCoreApplication::exit(0);
}

bool hasEnded() {
    return state().ended;
}

// Forms are deleted at once here, whatever the handler depth, so this must not be called from a
// handler. Registered classes and the frame class are kept.
void resetRuntime() {
    auto& loaded = state().loaded;
    while (!loaded.empty()) {
        std::unique_ptr<Form> f = std::move(loaded.back().second);
        loaded.pop_back();
        FormLifecycle::prepareUnload(*f);
    }
    state().ended = false;
    state().helpFile.clear();
    state().commandLine.clear();
}

void reportError(const RuntimeError& error) {
    try {
        interaction().messageBox(
            {QString("Run-time error '%1':\n\n%2").arg(error.number()).arg(error.description()),
             kIconCritical, applicationTitle()});
    } catch (...) {
        // The report itself must never take the program down.
    }
}

void runHandler(const std::function<void()>& handler) {
    if (state().ended) return;
    // Outside the try, so that the depth still counts while an error box is open and a form
    // unloaded meanwhile is deleted later.
    HandlerScope scope;
    // Exceptions are stopped here, before they reach Qt's event loop. A RuntimeError keeps its own
    // number; anything else is reported as 51.
    try {
        handler();
    } catch (const RuntimeError& error) {
        reportError(error);
    } catch (const std::exception& error) {
        reportError(RuntimeError(
            51, QString("Internal error: %1").arg(QString::fromLocal8Bit(error.what()))));
    } catch (...) {
        reportError(RuntimeError(51, "Internal error"));
    }
}

QString Command() {
    return state().commandLine;
}
void setCommandLine(const QString& text) {
    state().commandLine = text;
}

// All arguments share one pair of quotes: a.swf and b.swf give "a.swf b.swf". No arguments give an
// empty string without quotes.
QString commandLineFromArguments(const QStringList& arguments) {
    if (arguments.isEmpty()) return {};
    return "\"" + arguments.join(' ') + "\"";
}

QString applicationTitle() {
    return QStringLiteral("Quelmar");
}
QString helpFile() {
    return state().helpFile;
}
void setHelpFile(const QString& file) {
    state().helpFile = file;
}

void MsgBox(const QString& text, int icon, const QString& caption) {
    interaction().messageBox({text, icon, caption.isEmpty() ? applicationTitle() : caption});
}

void Beep() {
    interaction().beep();
}

}  // namespace host
