/*
 * Exercises the frame's menu and the reports shown when a handler fails. A menu action runs the
 * handler the test put in TestFrame::onOk or onFail, and an exception that escapes it becomes one
 * message box while the program goes on. Boxes are recorded by the fixture's interaction instead
 * of being shown. The last tests build a real message box, to check how very long words are broken
 * so that the text fits the screen.
 */
#include "runtime_fixture.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <stdexcept>

#include "host/qt_interaction.h"

namespace hosttest {
namespace {

TEST_F(RuntimeTest, MenuEntriesCarryTheirDesignAndAClickRunsOnlyEnabledEntries) {
    TestFrame& frame = host::form<TestFrame>();
    EXPECT_EQ(frame.menu("Fail").Caption(), "&Fail");
    EXPECT_EQ(frame.menu("Fail").Shortcut(), "F5");
    EXPECT_EQ(frame.menu("Ok").Shortcut(), "Ctrl+K");
    EXPECT_FALSE(frame.menu("Off").Enabled());
    EXPECT_TRUE(frame.menu("Mark").Checked());
    EXPECT_TRUE(frame.menu("Cmd").hasSubmenu());
    EXPECT_THROW(frame.menu("NoSuchEntry"), host::RuntimeError);

    int runs = 0;
    TestFrame::onOk = [&] { ++runs; };
    // A disabled entry is tried both through its Qt action and through the runtime's click();
    // neither may reach the handler. "Off" shares onOk with "Ok", so a run would show in the
    // counter.
    frame.menu("Off").action()->trigger();
    frame.menu("Off").click();
    EXPECT_EQ(runs, 0);
    frame.menu("Off").setEnabled(true);
    frame.menu("Off").action()->trigger();
    EXPECT_EQ(runs, 1);

    frame.menu("Ok").setCaption("&1 Renamed");
    EXPECT_EQ(frame.menu("Ok").Caption(), "&1 Renamed");
    // The caption and the action's text change together, and the & that marks the access key stays
    // in both.
    EXPECT_EQ(frame.menu("Ok").action()->text(), "&1 Renamed");
}

TEST_F(RuntimeTest, TheEntrysOwnCheckMarkIsWhatItsHandlerSees) {
    TestFrame& frame = host::form<TestFrame>();
    QAction* mark = frame.menu("Mark").action();
    mark->trigger();  // Qt would toggle a checkable action on its own
    // "Mark" starts checked and its handler inverts what it reads. Had Qt toggled the action
    // first, the handler would have seen it unchecked and checked it again, and the mark would
    // never change.
    EXPECT_FALSE(frame.menu("Mark").Checked());
    EXPECT_FALSE(mark->isChecked());
    mark->trigger();
    EXPECT_TRUE(frame.menu("Mark").Checked());
    EXPECT_TRUE(mark->isChecked());
}

TEST_F(RuntimeTest, AShortcutKeyRunsTheEntrysHandler) {
    TestFrame& frame = host::form<TestFrame>();
    frame.Show();
    QApplication::setActiveWindow(frame.window());
    // Qt delivers shortcuts to the active window, so without this wait the key could arrive too
    // early and run nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.window()));
    int runs = 0;
    TestFrame::onOk = [&] { ++runs; };
    QTest::keyClick(frame.window(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);
}

TEST_F(RuntimeTest, AFailingUntrappedHandlerShowsTheReportAndTheProgramGoesOn) {
    TestFrame& frame = host::form<TestFrame>();
    frame.Show();
    struct Case {
        std::function<void()> fail;
        QString expected;
    };
    // A RuntimeError keeps its own number and text. Any other standard exception is reported as 51
    // with its message added, and a thrown value of another type, such as 7, as 51 with no detail.
    const Case cases[] = {
        {[] { throw host::RuntimeError(53, "File not found: 'x.swf'"); },
         "Run-time error '53':\n\nFile not found: 'x.swf'"},
        {[] { throw std::runtime_error("bad state"); },
         "Run-time error '51':\n\nInternal error: bad state"},
        {[] { throw 7; }, "Run-time error '51':\n\nInternal error"},
    };
    int okRuns = 0;
    TestFrame::onOk = [&] { ++okRuns; };
    for (const Case& c : cases) {
        // Cleared for each case, so that a size of one proves that this failure gave exactly one
        // box.
        people.messageBoxes.clear();
        TestFrame::onFail = c.fail;
        // trigger() runs the handler before it returns, so the box is already recorded on the next
        // line.
        frame.menu("Fail").action()->trigger();
        ASSERT_EQ(people.messageBoxes.size(), 1u);
        EXPECT_EQ(people.messageBoxes[0].text, c.expected);
        EXPECT_EQ(people.messageBoxes[0].icon, host::kIconCritical);
        EXPECT_EQ(people.messageBoxes[0].caption, "Quelmar");
    }
    // The same failure from the event loop, then an ordinary command: all still running.
    TestFrame::onFail = [] { throw host::RuntimeError(440, "Automation error"); };
    // Both timers wait until qWait runs the event loop, and the failing command is queued first.
    // The count of one afterwards shows that the exception did not stop the loop.
    QTimer::singleShot(0, [&] { frame.menu("Fail").action()->trigger(); });
    QTimer::singleShot(0, [&] { frame.menu("Ok").action()->trigger(); });
    QTest::qWait(20);
    EXPECT_EQ(okRuns, 1);
    EXPECT_FALSE(host::hasEnded());
    EXPECT_TRUE(host::isLoaded("TestFrame"));
}

TEST_F(RuntimeTest, MessageBoxesWithoutACaptionShowTheApplicationTitle) {
    host::MsgBox("plain");
    host::MsgBox("error", host::kIconCritical, "Error");
    ASSERT_EQ(people.messageBoxes.size(), 2u);
    EXPECT_EQ(people.messageBoxes[0].caption, "Quelmar");
    // With no style given, the icon is 0 and the caption falls back to the application's title.
    EXPECT_EQ(people.messageBoxes[0].icon, 0);
    EXPECT_EQ(people.messageBoxes[1].caption, "Error");
    host::Beep();
    EXPECT_EQ(people.beeps, 1);
}

TEST_F(RuntimeTest, AVeryLongNameWrapsInsideTheScreen) {
    // A missing file named by 1,000 characters: the box stays within the screen, the whole
    // name still in it.
    QString name = "/home/user/";
    while (name.size() < 1000) name += "movies_from_the_web_archive/";
    const QString text = "File not found: '" + name + "intro.swf'";
    const auto box = host::makeMessageBox({text, host::kIconCritical, "Quelmar"});
    box->show();
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    // The 1000 holds the box narrow even on a very wide screen, where the screen's width alone
    // would prove little.
    EXPECT_LT(box->width(), std::min(screenWidth, 1000));
    QString shown = box->text();
    // Invisible zero-width spaces are put into the text to allow line breaks. Taking them out has
    // to give back the original, so no character was lost; remove() changes its string, hence the
    // copy.
    EXPECT_EQ(shown.remove(QChar(0x200B)), text);
    // "qt_msgbox_label" is the name Qt itself gives the label with the text. A height of more than
    // three lines shows that the name really wrapped.
    EXPECT_GT(box->findChild<QLabel*>("qt_msgbox_label")->height(),
              3 * box->fontMetrics().height());
}

TEST(BreakableText, BreaksOnlyLongWordsAfterSeparatorsOrAtTheirLength) {
    const QChar z(0x200B);
    // Words up to longest characters are left alone: "'/a/b" has exactly 5 and stays whole. Twelve
    // letters without a separator are cut into 5, 5 and 2. A longer word with separators is broken
    // after each /, ? and &, even where the pieces are far shorter than the limit.
    struct Case {
        QString in, out;
        int longest;
    } cases[] = {
        {"Short words stay as / they are.", "Short words stay as / they are.", 5},
        {"at '/a/b  end", "at '/a/b  end", 5},
        {"x " + QString(12, 'a'), "x " + QString(5, 'a') + z + QString(5, 'a') + z + "aa", 5},
        {"'/abc/defg/'", QString("'/") + z + "abc/" + z + "defg/" + z + "'", 5},
        {"http://h.test/p?a=1&b=2",
         QString("http:/") + z + "/" + z + "h.test/" + z + "p?" + z + "a=1&" + z + "b=2", 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::breakableText(c.in, c.longest), c.out) << c.in.toStdString();
}

}  // namespace
}  // namespace hosttest
