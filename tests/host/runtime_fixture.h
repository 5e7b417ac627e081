/*
 * Provides the small program that the window and menu tests run against: an MDI frame with a menu,
 * a child that logs its handlers, and a dialog with an OK button. The runtime creates these
 * windows itself, so tests reach them through static members for handlers, log and counter.
 * RuntimeTest registers the classes and resets those statics before each test, then takes the
 * runtime down afterwards. Its scripted interaction stands in for the person at the screen.
 */
#pragma once

#include "host/form.h"
#include "host/runtime.h"
#include "qt_print.h"
#include "qt_test_application.h"
#include "scripted_interaction.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiArea>
#include <QPushButton>

#include <functional>

namespace hosttest {

// A frame with a small menu whose handlers tests supply.
class TestFrame : public host::Form {
  public:
    static inline const QString kClassName = "TestFrame";
    TestFrame() : host::Form(kClassName, Kind::MdiFrame) {}
    // Static, so that a test can set them before the frame exists or change them while it is open.
    static inline std::function<void()> onFail, onOk;

  protected:
    void design() override {
        setCaption("Test frame");
        // Each row gives the parent entry, name, caption and shortcut, then whether it is enabled
        // and whether it is checked. "Off" is the disabled one and "Mark" the one that starts
        // checked.
        setMenus({{"", "Cmd", "&Commands"},
                  {"Cmd", "Fail", "&Fail", "F5"},
                  {"Cmd", "Ok", "&Ok", "Ctrl+K"},
                  {"Cmd", "Off", "O&ff", "", false},
                  {"Cmd", "Mark", "&Mark", "", true, true}});
        setDesignClientSize(9000, 6000);
        // The lambda looks up onFail at the moment of the click, so a handler assigned after the
        // menu was built still takes effect. Passing onFail itself would fix the one held at
        // design time.
        menuBar().onClick("Fail", [] { onFail(); });
        menuBar().onClick("Ok", [] { onOk(); });
        menuBar().onClick("Off", [] { onOk(); });
        menuBar().onClick("Mark", [this] { menu("Mark").setChecked(!menu("Mark").Checked()); });
    }
};

// A child window that logs its handlers.
class TestChild : public host::Form {
  public:
    static inline const QString kClassName = "TestChild";
    TestChild() : host::Form(kClassName, Kind::MdiChild) {}
    static inline std::vector<QString> log;
    // Stays at -1 until the first resize, a value that no real height can have.
    float heightSeenByResize = -1;

  protected:
    void design() override {
        setCaption("Child");
        setDesignClientSize(3000, 2000);
    }
    void Form_Load() override { log.push_back("load"); }
    void Form_Resize() override {
        // Logs the state as the handler sees it, which shows whether the new state was in place
        // before the handler ran.
        log.push_back(QString("resize state=%1").arg(WindowState()));
        heightSeenByResize = Height();
    }
};

// A modal dialog with an OK button (the default button) that unloads it.
class TestDialog : public host::Form {
  public:
    static inline const QString kClassName = "TestDialog";
    TestDialog() : host::Form(kClassName, Kind::Dialog) {}
    static inline int okClicks = 0;

  protected:
    void design() override {
        setCaption("Dialog");
        setDesignClientSize(4095, 1560);
        setFixedDialogBorder();
        setCentredOnOwner();
        auto* ok = new QPushButton("OK", client());
        // Tests fetch the button with control<QPushButton>("OKButton"), which needs this object
        // name.
        ok->setObjectName("OKButton");
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, this, host::guarded([] {
                             // Counts before unloading, because the unload destroys the dialog
                             // that this handler belongs to. Both names used are static, so the
                             // lambda captures nothing of the dialog.
                             ++okClicks;
                             host::Unload(kClassName);
                         }));
    }
};

class RuntimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Comes first, since no window can be made without the Qt application.
        host::testing::ensureQtApplication();
        host::registerFrame<TestFrame>();
        host::registerForm<TestChild>();
        host::registerForm<TestDialog>();
        // Static members live on from one test to the next, so what an earlier test left in them
        // is cleared here.
        TestChild::log.clear();
        TestDialog::okClicks = 0;
        // Handlers that do nothing, not empty functions: calling an empty std::function throws,
        // and a stray click would then look like a failing handler.
        TestFrame::onFail = [] {};
        TestFrame::onOk = [] {};
    }
    void TearDown() override {
        host::resetRuntime();
        // Objects given to deleteLater() are destroyed by the event loop, and none runs between
        // tests. Delivering those events here keeps old windows out of the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A member of the fixture, so each test starts with empty records, and it still exists while
    // TearDown closes the windows.
    host::testing::ScriptedInteraction people;
};

}  // namespace hosttest
