/*
 * Follows windows from first reference to unloading, using the frame, child and dialog classes of
 * the shared fixture. Asking for a form loads it if needed, and closing or unloading it destroys
 * its window, so a reference held from before is dead afterwards. The tests read the handlers'
 * order from the static log of TestChild. Modal dialogs are worked by scripts in the fixture's
 * interaction, and the last tests cover the end of the program.
 */
#include "runtime_fixture.h"

#include <QDialog>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace hosttest {
namespace {

using host::form;
using host::isLoaded;

TEST_F(RuntimeTest, AReferenceLoadsOnceAndUnloadDestroysTheWindow) {
    EXPECT_FALSE(isLoaded("TestChild"));
    TestChild& child = form<TestChild>();
    EXPECT_TRUE(isLoaded("TestFrame")) << "a child loads its frame";
    EXPECT_EQ(&form<TestChild>(), &child);
    // Neither the second reference nor loading by name runs the load handler again, so the log
    // holds one "load".
    host::Load("TestChild");
    EXPECT_EQ(TestChild::log.front(), "load");
    EXPECT_EQ(std::count(TestChild::log.begin(), TestChild::log.end(), "load"), 1);
    EXPECT_FALSE(child.window()->isHidden()) << "an MDI child is shown when loaded";

    // A QPointer turns null when its object is destroyed, so the window can be checked after child
    // itself may no longer be used.
    QPointer<QWidget> window = child.window();
    host::Unload<TestChild>();
    EXPECT_FALSE(isLoaded("TestChild"));
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(form<TestFrame>().mdiArea()->subWindowList().isEmpty());

    TestChild& fresh = form<TestChild>();
    EXPECT_NE(fresh.window(), nullptr);
    // The log is static and outlives the window, so it now counts both loads.
    EXPECT_EQ(std::count(TestChild::log.begin(), TestChild::log.end(), "load"), 2);
    host::Unload("TestChild");
    host::Unload("TestChild");  // unloading an unloaded window does nothing
}

TEST_F(RuntimeTest, AnUnknownWindowClassIsARuntimeError) {
    try {
        form("frmNowhere");
        FAIL() << "no error";
    } catch (const host::RuntimeError& e) {
        EXPECT_EQ(e.number(), host::RuntimeError::kObjectRequired);
        EXPECT_TRUE(e.description().contains("frmNowhere"));
    }
}

TEST_F(RuntimeTest, SizeSetsRunTheResizeHandlerBeforeReturningAndReadBackInTwips) {
    TestChild& child = form<TestChild>();
    // Loading may already have logged resizes; clearing leaves just what the size sets cause.
    TestChild::log.clear();
    child.setHeight(4444.5f);
    ASSERT_EQ(TestChild::log.size(), 1u);
    // The handler read Height() while setHeight was still running, and it already saw the new
    // value.
    EXPECT_EQ(child.heightSeenByResize, 4444.5f);
    // The value set is kept as it was: 296 pixels times 15 would give 4440, not 4444.5.
    EXPECT_EQ(child.Height(), 4444.5f);
    EXPECT_EQ(child.window()->height(), 296);  // 4444.5 / 15 rounded
    child.setWidth(3000);
    EXPECT_EQ(child.window()->width(), 200);
    EXPECT_EQ(TestChild::log.size(), 2u);

    // A size changed from outside the runtime reads back as pixels times 15.
    child.window()->resize(100, 50);
    EXPECT_EQ(child.Height(), 750.0f);
    EXPECT_EQ(child.Width(), 1500.0f);

    EXPECT_THROW(child.setHeight(-1), host::RuntimeError);
}

TEST_F(RuntimeTest, MinimizeAndRestoreRunTheResizeHandlerWithTheNewState) {
    TestChild& child = form<TestChild>();
    TestChild::log.clear();
    child.setWindowState(1);
    EXPECT_EQ(child.WindowState(), 1);
    child.setWindowState(0);
    EXPECT_EQ(child.WindowState(), 0);
    // The window system may send more than one resize for a change of state, so the test fixes the
    // first and last entries and not the number.
    ASSERT_GE(TestChild::log.size(), 2u);
    EXPECT_EQ(TestChild::log.front(), "resize state=1");
    EXPECT_EQ(TestChild::log.back(), "resize state=0");
    child.setWindowState(1);
    EXPECT_THROW(child.setHeight(3000), host::RuntimeError) << "a minimized window cannot be sized";
}

TEST_F(RuntimeTest, ModalShowReturnsOnlyAfterTheDialogIsUnloaded) {
    form<TestFrame>().Show();
    bool sawDialogOpen = false;
    // The script is queued before Show because the modal call blocks; nothing after it runs until
    // the dialog is gone.
    people.modalScripts.push_back([&](host::Form& dialog) {
        // Still open while the script runs: the button is pressed from the dialog's event loop.
        sawDialogOpen = dialog.window()->isVisible() && dialog.window()->isModal();
        // A zero timer puts the click off until the event loop runs, by which time the script has
        // returned. The OK handler then unloads the dialog, which lets Show return.
        QTimer::singleShot(0, [&dialog] { dialog.control<QPushButton>("OKButton")->click(); });
    });
    form<TestDialog>().Show(host::Form::kModal);
    EXPECT_TRUE(sawDialogOpen);
    EXPECT_EQ(TestDialog::okClicks, 1);
    EXPECT_FALSE(isLoaded("TestDialog"));
    EXPECT_EQ(people.modalWindows, std::vector<QString>{"TestDialog"});

    // With no script the person closes it.
    form<TestDialog>().Show(host::Form::kModal);
    EXPECT_FALSE(isLoaded("TestDialog"));
}

TEST_F(RuntimeTest, EscapeDoesNotCloseADialogButClosingItUnloads) {
    form<TestFrame>().Show();
    TestDialog& dialog = form<TestDialog>();
    dialog.Show();
    auto* d = qobject_cast<QDialog*>(dialog.window());
    ASSERT_NE(d, nullptr);
    // QDialog turns Escape into reject(), so calling it directly tests the same path without
    // needing keyboard focus.
    d->reject();
    EXPECT_TRUE(isLoaded("TestDialog"));
    EXPECT_TRUE(d->windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    EXPECT_FALSE(d->windowFlags() & Qt::WindowMaximizeButtonHint);
    // An ordinary close, as from the title bar, does unload the dialog.
    d->close();
    EXPECT_FALSE(isLoaded("TestDialog"));
}

TEST_F(RuntimeTest, ClosingAChildUnloadsItAndClosingTheFrameEndsTheProgram) {
    TestChild& child = form<TestChild>();
    child.window()->close();
    EXPECT_FALSE(isLoaded("TestChild"));

    // A second child is loaded so that closing the frame can be seen to take its children with it.
    form<TestChild>();
    form<TestFrame>().window()->close();
    EXPECT_TRUE(host::hasEnded());
    EXPECT_FALSE(isLoaded("TestChild"));
    EXPECT_FALSE(isLoaded("TestFrame"));
}

TEST_F(RuntimeTest, EndClosesEveryWindowAndNoFurtherHandlerRuns) {
    form<TestChild>();
    int okRuns = 0;
    TestFrame::onOk = [&] { ++okRuns; };
    host::MenuEntry& ok = form<TestFrame>().menu("Ok");
    // The menu entry is destroyed along with the frame, so ok can't be used after End(); the
    // QPointer can, and shows that the action is gone.
    QPointer<QAction> action = ok.action();
    host::End();
    EXPECT_FALSE(isLoaded("TestFrame"));
    EXPECT_FALSE(isLoaded("TestChild"));
    // Once the program has ended, runHandler drops the handler it is given, so the count stays at
    // zero.
    host::runHandler([&] { ++okRuns; });
    EXPECT_EQ(okRuns, 0);
    EXPECT_TRUE(action.isNull());
}

}  // namespace
}  // namespace hosttest
