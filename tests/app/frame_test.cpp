/*
 * Drives the main frame through its menu and compares what happens with the menu design and the
 * expected window layout. The tests trigger the action behind a named entry, then look at the
 * windows, at the beeps, boxes and dialogs noted in people, and at the calls to the movie control
 * noted in the journal. Asking for a form with host::form or movie::player loads it if needed, so
 * a test that must know whether a window exists asks host::isLoaded instead, which leaves it
 * unloaded.
 */
#include "app_fixture.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

namespace apptest {
namespace {

TEST_F(RecordedAppTest, TheMenuBarHasItsEntriesInOrderWithTheirStartingStates) {
    // Loading the frame runs start-up, which checks Loop and writes WindowName.
    app::Main& main = host::form<app::Main>();
    QStringList bar;
    for (QAction* a : main.window()->findChild<QMenuBar*>()->actions()) bar << a->text();
    EXPECT_EQ(bar, QStringList({"&File", "&View", "&Control", "&Options", "&Window", "&Help"}));

    // Every entry of the design became a live entry with its caption, shortcut and state.
    for (const host::MenuDesign& row : app::mainMenuDesign()) {
        // A row without a name cannot be looked up, and start-up has already changed the other two
        // from their design, so those are checked separately below.
        if (row.name.isEmpty() || row.name == "Loop" || row.name == "WindowName") continue;
        host::MenuEntry& e = main.menu(row.name);
        EXPECT_EQ(e.Caption(), row.caption) << row.name.toStdString();
        EXPECT_EQ(e.Shortcut(), row.shortcut) << row.name.toStdString();
        EXPECT_EQ(e.Enabled(), row.enabled) << row.name.toStdString();
        EXPECT_FALSE(e.Checked()) << row.name.toStdString();
    }
    EXPECT_FALSE(main.menu("Options").Enabled());
    EXPECT_TRUE(main.menu("Options").submenu()->actions().isEmpty());
    EXPECT_TRUE(main.menu("Loop").Checked());
    EXPECT_FALSE(main.menu("WindowName").Enabled());
    EXPECT_TRUE(main.menu("cmdQuality").hasSubmenu());
    EXPECT_EQ(main.menu("cmdQuality").submenu()->actions().size(), 3);
    int separators = 0;
    // isSeparator counts as 0 or 1, so the sum is the number of separator lines in the View menu.
    for (QAction* a : main.menu("View").submenu()->actions()) separators += a->isSeparator();
    EXPECT_EQ(separators, 3);
}

TEST_F(RecordedAppTest, TheFrameHasItsDesign) {
    app::Main& main = startWith("");
    EXPECT_EQ(main.Caption(), "Corvessa 2");
    EXPECT_FALSE(main.window()->windowIcon().isNull());
    EXPECT_EQ(main.mdiArea()->viewport()->width(), 325);
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty()) << "no movie: the frame opens empty";
}

TEST_F(RecordedAppTest, FullScreenOnlyBeepsAndAboutDoesNothing) {
    app::Main& main = startWith("");
    // Start-up may have called the control already; after clearing, whatever the journal holds
    // came from the two commands below.
    journal().clear();
    const QRect before = main.window()->geometry();
    main.menu("cmdFullScreen").action()->trigger();
    EXPECT_EQ(people.beeps, 1);
    EXPECT_EQ(main.window()->geometry(), before);
    EXPECT_FALSE(main.window()->isFullScreen());
    main.menu("About").action()->trigger();
    // The count is still the one beep from cmdFullScreen, so About added none.
    EXPECT_EQ(people.beeps, 1);
    EXPECT_TRUE(people.messageBoxes.empty());
    EXPECT_TRUE(journal().calls.empty());
    EXPECT_FALSE(host::isLoaded("Player"));
}

TEST_F(RecordedAppTest, ArrangementCommandsArrangeTheMovieWindowAndChangeNothingWithoutOne) {
    app::Main& main = startWith("");
    // The first round runs with no movie window: the commands must neither load one nor complain.
    for (const char* entry : {"mnuWindowCascade", "mnuWindowTileHorizontal",
                              "mnuWindowTileVertical", "mnuWindowArrangeIcons"})
        main.menu(entry).action()->trigger();
    EXPECT_FALSE(host::isLoaded("Player"));
    EXPECT_TRUE(people.messageBoxes.empty());

    // This reference loads the movie window, so from here the commands have something to arrange.
    movie::Player& player = movie::player();
    main.menu("mnuWindowTileVertical").action()->trigger();
    const QRect area = main.mdiArea()->viewport()->rect();
    // A single tiled window gets the whole area.
    EXPECT_EQ(player.window()->geometry(), area);
    EXPECT_EQ(player.Flash().Height(), player.Height() - 405) << "tiling ran the resize handler";
    player.setWindowState(1);
    // The minimized window is moved off its place first, so that arranging has a visible effect:
    // it must return to the left edge and the bottom of the area.
    player.window()->move(30, 5);
    main.menu("mnuWindowArrangeIcons").action()->trigger();
    EXPECT_EQ(player.window()->geometry().bottom(), area.bottom());
    EXPECT_EQ(player.window()->x(), 0);
}

TEST_F(RecordedAppTest, ExitEndsTheProgramAtOnce) {
    app::Main& main = startWith("\"/m/a.swf\"");
    main.menu("Exit").action()->trigger();
    // Ending is a state the runtime records; the test process itself goes on, so the checks after
    // it can run.
    EXPECT_TRUE(host::hasEnded());
    EXPECT_FALSE(host::isLoaded("Main"));
    EXPECT_FALSE(host::isLoaded("Player"));
}

TEST_F(RecordedAppTest, OpenAndSupportShowTheirDialogsModally) {
    app::Main& main = startWith("");
    main.menu("Open").action()->trigger();
    main.menu("Support").action()->trigger();
    // Each trigger returns only after its modal dialog is done, so the names stand in the order
    // the commands ran.
    EXPECT_EQ(people.modalWindows, (std::vector<QString>{"frmOpen", "frmSupport"}));
    EXPECT_FALSE(host::isLoaded("frmOpen")) << "Show returned once the dialog was unloaded";
    EXPECT_TRUE(people.messageBoxes.empty());
}

}  // namespace
}  // namespace apptest
