#pragma once

// Drives the dialogs the way a person does: the window is shown and active, keys go to the
// widget that has the focus, and clicks land on the real buttons.

#include "tests/app/app_fixture.h"

#include "dialogs/open_form.h"
#include "dialogs/support_form.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace dialogtest {

// Waits until the dialog is the active window, so that keys reach its focused widget.
inline void waitActive(host::Form& dialog) {
    dialog.window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.window())) << "the dialog became active";
}

inline QWidget* focused() {
    return QApplication::focusWidget();
}

inline void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    ASSERT_NE(focused(), nullptr);
    QTest::keyClick(focused(), k, modifiers);
}

inline void type(const QString& text) {
    ASSERT_NE(focused(), nullptr);
    QTest::keyClicks(focused(), text);
}

// Clicks into the text box, selects all of it and types over it; typing nothing deletes it.
inline void retype(QLineEdit& box, const QString& text) {
    QTest::mouseClick(&box, Qt::LeftButton);
    ASSERT_EQ(focused(), &box);
    key(Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        key(Qt::Key_Delete);
    else
        type(text);
}

inline void click(host::Form& dialog, const char* button) {
    auto* b = dialog.control<QPushButton>(button);
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

// Queues what the person does once the next modal window is shown.
inline void whenShown(host::testing::ScriptedInteraction& people,
                      std::function<void(host::Form&)> script) {
    people.modalScripts.push_back(std::move(script));
}

inline void chooseMenu(const char* entry) {
    host::form<app::Main>().menu(entry).action()->trigger();
}

}  // namespace dialogtest
