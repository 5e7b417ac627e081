#pragma once

// A window class of the window runtime. A subclass names its class (kClassName), builds its
// window's controls in design(), and overrides the handlers it has. The runtime keeps one default
// instance per class (see runtime.h); this object lives from Load to Unload.

#include "host/menu.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QEventLoop;
class QMdiArea;
class QMdiSubWindow;

namespace host {

class Form : public QObject {
    Q_OBJECT
  public:
    enum class Kind {
        MdiFrame,  // the frame: a main window with the menu bar and an MDI area
        MdiChild,  // a child window shown inside the frame
        Dialog,    // a top-level window, usually shown modally
    };
    Form(QString className, Kind kind);
    ~Form() override;

    const QString& className() const { return className_; }
    Kind kind() const { return kind_; }
    QWidget* window() const { return window_; }  // the outer window
    QWidget* client() const { return client_; }  // where the controls live
    QMdiArea* mdiArea() const { return mdiArea_; }
    bool isLoaded() const;  // still the class's loaded default instance

    QString Caption() const;
    void setCaption(const QString& caption);
    // Outer size and position in twips. Setting Height or Width runs the resize handler before
    // returning.
    float Height() const;
    float Width() const;
    void setHeight(float twips);
    void setWidth(float twips);
    float Left() const;
    float Top() const;
    void Move(float left, float top);
    float ScaleHeight() const;  // client size in twips
    float ScaleWidth() const;
    // The runtime's WindowState values. A change runs the resize handler.
    static constexpr int kNormal = 0;
    static constexpr int kMinimized = 1;
    static constexpr int kMaximized = 2;
    int WindowState() const;
    void setWindowState(int state);

    // Shows the window and runs its resize handler. With modal 1 it returns only after the
    // window has been unloaded.
    static constexpr int kModal = 1;
    void Show(int modal = 0);
    void Hide();
    // On the frame: one of the kArrange codes of host/mdi_arrange.h.
    void Arrange(int arrangement);

    MenuEntry& menu(const QString& name);  // raises a runtime error when there is no such entry

    // Looks up a control made in design() by its object name.
    template <class T>
    T* control(const QString& name) const {
        return client_ ? client_->findChild<T*>(name) : nullptr;
    }

  protected:
    virtual void design() = 0;
    virtual void Form_Load() {}
    virtual void Form_Resize() {}

    // Design settings, in twips.
    void setDesignPosition(float left, float top);
    void setDesignClientSize(float width, float height);
    void setBackColor(quint32 color);  // a runtime colour: 0x00BBGGRR or a system colour
    void setIcon(const QIcon& icon);
    void setFixedDialogBorder();  // border style 3: fixed size, no minimize or maximize button
    void setCentredOnOwner();     // start-up position 1
    void setMenus(const std::vector<MenuDesign>& design);
    MenuBar& menuBar();

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend struct FormLifecycle;
    void create();
    void load();
    void quitModalLoop();
    void runResize();
    void resizeOuter(int widthPixels, int heightPixels);

    QString className_;
    Kind kind_;
    QPointer<QWidget> window_;
    QWidget* client_ = nullptr;
    QMdiArea* mdiArea_ = nullptr;
    QMdiSubWindow* subWindow_ = nullptr;
    std::unique_ptr<MenuBar> menus_;
    float heightTwips_ = -1;
    float widthTwips_ = -1;
    bool centreOnOwner_ = false;
    bool shownOnce_ = false;
    int internalChange_ = 0;  // > 0 while the runtime itself moves or sizes the window
    QEventLoop* modalLoop_ = nullptr;
};

}  // namespace host
