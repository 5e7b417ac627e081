/*
 * Takes a window from creation to closing: load builds the Qt widgets for the form's kind, applies
 * design() and runs Form_Load, and Show displays the window and, for a modal dialog, waits in a
 * nested event loop until quitModalLoop. window_ is the outer widget that is moved and sized,
 * client_ the area inside it, and for a dialog both are the same widget. Most methods use them
 * unchecked, so create() has to come first. Changes made by the form itself raise internalChange_,
 * which keeps eventFilter from taking them for the user's; methods that resize run Form_Resize
 * directly instead.
 */
#include "host/form.h"

#include "host/colors.h"
#include "host/interaction.h"
#include "host/mdi_arrange.h"
#include "host/runtime.h"
#include "host/runtime_internal.h"
#include "host/twips.h"

#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>

namespace host {

namespace {
// Escape does nothing in the runtime's dialogs (none has a cancel button); closing the window
// unloads the form through its event filter.
class DialogWindow : public QDialog {
  public:
    using QDialog::QDialog;
    void reject() override {}
};

// A counter rather than a flag, so that nested changes, such as a Move made from Form_Resize, keep
// the filter quiet until the outermost one ends. The destructor lowers it even when an exception
// passes through.
struct InternalChange {
    explicit InternalChange(int& counter) : counter_(counter) { ++counter_; }
    ~InternalChange() { --counter_; }
    int& counter_;
};
}  // namespace

Form::Form(QString className, Kind kind) : className_(std::move(className)), kind_(kind) {}

Form::~Form() {
    delete window_.data();
    menus_.reset();
}

// Compares instances, so another form registered under the same class name doesn't make this one
// count as loaded.
bool Form::isLoaded() const {
    return loadedForm(className_) == this;
}

void Form::create() {
    switch (kind_) {
        case Kind::MdiFrame: {
            auto* main = new QMainWindow;
            mdiArea_ = new QMdiArea(main);
            mdiArea_->setObjectName("MdiArea");
            // A child reaching past the frame's edges stays reachable, as in an MDI frame.
            mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            main->setCentralWidget(mdiArea_);
            client_ = mdiArea_;
            window_ = main;
            break;
        }
        case Kind::MdiChild: {
            Form& frame = frameForm();
            client_ = new QWidget;
            client_->setAutoFillBackground(true);
            subWindow_ = frame.mdiArea()->addSubWindow(client_);
            // A subwindow that addSubWindow creates would delete itself on closing; here the form
            // deletes it in its destructor.
            subWindow_->setAttribute(Qt::WA_DeleteOnClose, false);
            window_ = subWindow_;
            break;
        }
        case Kind::Dialog: {
            auto* dialog = new DialogWindow(frameWindow());
            client_ = dialog;
            window_ = dialog;
            break;
        }
    }
    window_->setObjectName(className_);
    client_->setObjectName(className_ + ".client");
    window_->installEventFilter(this);
    // Comes last because the design setters need window_ and client_ to exist.
    design();
}

void Form::load() {
    create();
    Form_Load();
    // Form_Load may have unloaded the form, hence the check. The form must already be registered
    // under its class name here, or an MDI child won't show itself.
    if (kind_ == Kind::MdiChild && isLoaded()) Show();
}

QString Form::Caption() const {
    return window_ ? window_->windowTitle() : QString();
}
void Form::setCaption(const QString& caption) {
    window_->setWindowTitle(caption);
    if (subWindow_) client_->setWindowTitle(caption);
}

float Form::Height() const {
    return twipsReadBack(heightTwips_, window_->height());
}
float Form::Width() const {
    return twipsReadBack(widthTwips_, window_->width());
}
float Form::Left() const {
    return pixelsToTwips(window_->x());
}
float Form::Top() const {
    return pixelsToTwips(window_->y());
}
float Form::ScaleHeight() const {
    return pixelsToTwips(client_->height());
}
float Form::ScaleWidth() const {
    return pixelsToTwips(client_->width());
}

void Form::resizeOuter(int widthPixels, int heightPixels) {
    InternalChange change(internalChange_);
    window_->resize(widthPixels, heightPixels);
}

void Form::setHeight(float twips) {
    checkSize(twips);
    if (WindowState() != kNormal)
        throw RuntimeError(384, "A form can't be moved or sized while minimized or maximized");
    // The requested twips are kept because whole pixels can't hold every value; Height() passes
    // them on together with the actual pixel height. The window state is checked first, so a call
    // refused for it leaves the stored height alone.
    heightTwips_ = twips;
    resizeOuter(window_->width(), twipsToPixels(twips));
    runResize();
}

void Form::setWidth(float twips) {
    checkSize(twips);
    if (WindowState() != kNormal)
        throw RuntimeError(384, "A form can't be moved or sized while minimized or maximized");
    widthTwips_ = twips;
    resizeOuter(twipsToPixels(twips), window_->height());
    runResize();
}

void Form::Move(float left, float top) {
    InternalChange change(internalChange_);
    window_->move(twipsToPixels(left), twipsToPixels(top));
}

int Form::WindowState() const {
    // Tested first because Qt can keep the maximized flag on a window while it is minimized.
    if (window_->isMinimized()) return kMinimized;
    if (window_->isMaximized()) return kMaximized;
    return kNormal;
}

void Form::setWindowState(int state) {
    if (state != kNormal && state != kMinimized && state != kMaximized)
        throw RuntimeError(RuntimeError::kInvalidPropertyValue, "Invalid property value");
    {
        InternalChange change(internalChange_);
        if (state == kMinimized)
            window_->showMinimized();
        else if (state == kMaximized)
            window_->showMaximized();
        else
            window_->showNormal();
    }
    runResize();
}

void Form::runResize() {
    // Held while the handler runs, so that resizing the form from inside Form_Resize isn't taken
    // by the filter for a resize by the user.
    InternalChange change(internalChange_);
    Form_Resize();
}

void Form::Show(int modal) {
    if (modal != 0 && modal != kModal)
        throw RuntimeError(RuntimeError::kInvalidProcedureCall,
                           "Invalid procedure call or argument");
    if (modal == kModal && kind_ != Kind::Dialog)
        throw RuntimeError(400, "Form already displayed; can't show modally");
    {
        InternalChange change(internalChange_);
        // Only the first showing centres the window, so a later Show keeps the place it was moved
        // to. With an 800 by 600 owner frame at (100, 100), the centre is (499, 399); a 400 by 200
        // dialog has its own centre at (199, 99) and so moves to (300, 300).
        if (centreOnOwner_ && !shownOnce_) {
            QWidget* owner = window_->parentWidget();
            QRect area =
                owner ? owner->frameGeometry()
                      : (window_->screen() ? window_->screen()->availableGeometry() : QRect());
            if (area.isValid()) window_->move(area.center() - window_->rect().center());
        }
        if (modal == kModal) window_->setWindowModality(Qt::ApplicationModal);
        window_->show();
        shownOnce_ = true;
    }
    runResize();
    if (modal != kModal) return;

    ModalScope scope;
    // The form may be deleted during modalShown or the nested loop, so members are touched
    // afterwards only while this guarded pointer is still set.
    QPointer<Form> self(this);
    interaction().modalShown(*this);
    // If the form was unloaded or the program ended meanwhile, any quitModalLoop call came before
    // there was a loop to quit, and exec would be left waiting.
    if (!self || !isLoaded() || hasEnded()) return;
    QEventLoop loop;
    // Points at a local variable, so it has to be cleared before Show returns.
    modalLoop_ = &loop;
    loop.exec();
    if (self) modalLoop_ = nullptr;
}

// Only asks the loop to stop; Show carries on once exec returns. Without a running loop this does
// nothing.
void Form::quitModalLoop() {
    if (modalLoop_) modalLoop_->quit();
    modalLoop_ = nullptr;
}

void Form::Hide() {
    InternalChange change(internalChange_);
    window_->hide();
}

void Form::Arrange(int arrangement) {
    if (!mdiArea_) throw RuntimeError(438, "Object doesn't support this property or method");
    arrangeSubWindows(mdiArea_, arrangement);
}

MenuEntry& Form::menu(const QString& name) {
    if (!menus_)
        throw RuntimeError(RuntimeError::kObjectRequired,
                           "Object required: " + className_ + " has no menus");
    return menus_->entry(name);
}

void Form::setDesignPosition(float left, float top) {
    Move(left, top);
}

// Works out the outer size from the wanted client size. An MDI child with margins of 4 left, right
// and bottom and 30 on top needs 308 by 234 pixels for a 300 by 200 client. The frame adds its
// menu bar's height, so setMenus has to run earlier for the bar to be counted.
void Form::setDesignClientSize(float width, float height) {
    QSize client(twipsToPixels(width), twipsToPixels(height));
    QSize outer = client;
    if (kind_ == Kind::MdiFrame) {
        auto* main = static_cast<QMainWindow*>(window_.data());
        if (main->menuWidget()) outer.rheight() += main->menuWidget()->sizeHint().height();
    } else if (kind_ == Kind::MdiChild) {
        QMargins m = subWindowMargins(subWindow_);
        outer += QSize(m.left() + m.right(), m.top() + m.bottom());
    }
    // Equal minimum and maximum sizes mean setFixedDialogBorder has already fixed the window, and
    // a plain resize would be held to the old size, so the fixed size moves first.
    if (kind_ == Kind::Dialog && window_->minimumSize() == window_->maximumSize() &&
        window_->minimumSize() != QSize(0, 0))
        window_->setFixedSize(outer);
    resizeOuter(outer.width(), outer.height());
}

void Form::setBackColor(quint32 color) {
    // QMdiArea paints its backdrop with a brush of its own, so the palette route below wouldn't
    // colour it.
    if (mdiArea_) {
        mdiArea_->setBackground(runtimeColor(color));
        return;
    }
    QPalette p = client_->palette();
    p.setColor(QPalette::Window, runtimeColor(color));
    client_->setPalette(p);
    client_->setAutoFillBackground(true);
}

void Form::setIcon(const QIcon& icon) {
    window_->setWindowIcon(icon);
}

void Form::setFixedDialogBorder() {
    // Changing window flags hides a widget that is visible, so this belongs before the form is
    // shown.
    window_->setWindowFlags((window_->windowFlags() | Qt::Dialog |
                             Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                             Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
                            ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    window_->setFixedSize(window_->size());
}

void Form::setCentredOnOwner() {
    centreOnOwner_ = true;
}

void Form::setMenus(const std::vector<MenuDesign>& design) {
    // Only the MDI frame is built as a QMainWindow; for the other kinds the cast gives null and
    // the call raises error 438.
    auto* main = qobject_cast<QMainWindow*>(window_.data());
    if (!main) throw RuntimeError(438, "Only the frame has a menu bar in this runtime");
    auto* bar = new QMenuBar(main);
    main->setMenuBar(bar);
    menus_ = std::make_unique<MenuBar>(bar, design);
}

MenuBar& Form::menuBar() {
    if (!menus_) throw RuntimeError(RuntimeError::kObjectRequired, "Object required: no menu bar");
    return *menus_;
}

bool Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return false;
    switch (event->type()) {
        case QEvent::Close:
            // A person closing the window: the frame ends the program, any other window unloads.
            event->ignore();
            if (internalChange_ == 0) {
                // Copied out, because unloading may delete this form while the handler is still
                // running.
                const QString name = className_;
                const bool frame = kind_ == Kind::MdiFrame;
                runHandler([name, frame] { frame ? End() : Unload(name); });
            }
            // Swallows the event, so Qt doesn't close the window by itself; End or Unload decides
            // what happens to it.
            return true;
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            // Resize events that arrive before the first showing, or once the form is no longer
            // loaded, don't reach Form_Resize. Returning false afterwards leaves Qt's own handling
            // in place.
            if (internalChange_ == 0 && shownOnce_ && isLoaded())
                runHandler([this] { runResize(); });
            return false;
        case QEvent::Show:
            // Also covers a window first made visible by setWindowState instead of Show; a later
            // Show then no longer centres it.
            shownOnce_ = true;
            return false;
        default:
            return false;
    }
}

}  // namespace host
