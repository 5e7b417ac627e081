/*
 * Clicks the frame's menu entries and checks what reaches the movie control, the menu's own marks
 * and the help requests. Most tests install recording controls and compare the journal of calls,
 * which is cleared after start-up where only the click's calls matter. The RealControlCommands
 * tests read the settings of a real control instead, to show which state belongs to the frame and
 * which goes with the movie window. Message boxes and help requests land in `people`, so nothing
 * waits for a person.
 */
#include "app_fixture.h"

#include "control/flash_control.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace apptest {
namespace {

using Texts = std::vector<QString>;

// Goes through the entry's QAction, as a person's pick does. trigger() does nothing on a disabled
// action, so a case that expects calls also shows that its entry was enabled.
void click(const char* entry) {
    host::form<app::Main>().menu(entry).action()->trigger();
}

struct CommandCase {
    const char* entry;
    // The whole list in order: a missing, extra or swapped call fails the case.
    Texts calls;       // sent to the movie window's control
    bool windowStays;  // a movie window is loaded afterwards
};

// Each row runs in a freshly started program, so no row sees another's zoom or loop state. That is
// why zooming in gives 80 and zooming out 120: both step by 20 from a starting level of 100.
const CommandCase kCommands[] = {
    {"Play", {"Play()"}, true},
    {"cmdStop", {"Stop()"}, true},
    {"Rewind", {"Rewind()"}, true},
    {"StepFrw", {"Forward()"}, true},
    {"StepBack", {"Back()"}, true},
    {"Close", {"Stop()"}, false},
    {"Loop", {"Loop=false"}, true},  // start-up checked it
    {"Zoom100", {"Zoom(100)", "AlignMode=1"}, true},
    {"cmdZoomIn", {"Zoom(80)"}, true},
    {"cmdZoomOut", {"Zoom(120)"}, true},
    {"ShowAll", {"ScaleMode=0"}, true},
    {"cmdLowQuality", {"Quality=0"}, true},
    {"cmdMediumQuality", {"Quality2=Medium"}, true},
    {"cmdHighQuality", {"Quality=1"}, true},
};

class CommandTable : public RecordedAppTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTable, SendsItsCallsToTheLoadedMovieWindow) {
    const CommandCase& c = GetParam();
    startWith("\"/m/intro.swf\"");
    // Drops the calls made while starting and loading the movie, leaving those of the click.
    journal().clear();
    click(c.entry);
    EXPECT_EQ(journal().texts(), c.calls);
    // The number is the same in the test without a movie window, so the calls go to one control
    // whether its window was there before the click or made by it.
    for (const auto& call : journal().calls) EXPECT_EQ(call.control, 2);
    EXPECT_EQ(host::isLoaded("Player"), c.windowStays);
    // Close leaves no window whose caption could be read.
    if (c.windowStays) {
        EXPECT_EQ(movie::player().Caption(), "intro.swf");
    }
    EXPECT_TRUE(people.messageBoxes.empty());
}

TEST_P(CommandTable, WithoutAMovieWindowActsOnAFreshEmptyOne) {
    const CommandCase& c = GetParam();
    startWith("");
    journal().clear();
    click(c.entry);
    Texts expected = {"Play()"};  // the fresh window's load handler
    // For Zoom100 this makes Play(), Zoom(100), AlignMode=1; for Close it makes Play(), Stop(),
    // after which the window is gone again.
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(journal().texts(), expected);
    for (const auto& call : journal().calls) EXPECT_EQ(call.control, 2);
    EXPECT_EQ(host::isLoaded("Player"), c.windowStays);
    if (c.windowStays) {
        EXPECT_EQ(movie::player().Caption(), "Movie not loaded");
    }
    // Checked for Close too: the entry keeps the caption of the window that was unloaded.
    EXPECT_EQ(host::form<app::Main>().menu("WindowName").Caption(), "&1 Movie not loaded");
}

// The entry becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Entries, CommandTable, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.entry); });

struct ZoomCase {
    const char* name;
    std::vector<const char*> clicks;
    // May be shorter than `clicks`: a step past either end of the range sends nothing.
    Texts zooms;
    int movieZoom;
};

class ZoomSequences : public RecordedAppTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(ZoomSequences, StepInsideTheWindowOnly) {
    const ZoomCase& c = GetParam();
    startWith("\"/m/intro.swf\"");
    journal().clear();
    for (const char* entry : c.clicks) click(entry);
    Texts zooms;
    // Zoom100 also sends AlignMode=1, which is left out here so that the rows list zoom levels
    // alone.
    for (const auto& call : journal().calls)
        if (call.id == control::DispId::Zoom) zooms.push_back(call.text());
    EXPECT_EQ(zooms, c.zooms);
    EXPECT_EQ(host::form<app::Main>().MovieZoom, c.movieZoom);
}

// The levels run from 40 to 120 in steps of 20. In InFourTimes the clicks give 100, 80, 60 and 40,
// and the fourth step in sends nothing. In HundredPercentRestoresStepping the second step out is
// refused at 120, then Zoom100 goes back to 100 and the next step in gives 80.
const ZoomCase kZoomCases[] = {
    {"InFourTimes",
     {"Zoom100", "cmdZoomIn", "cmdZoomIn", "cmdZoomIn", "cmdZoomIn"},
     {"Zoom(100)", "Zoom(80)", "Zoom(60)", "Zoom(40)"},
     40},
    {"OutTwice", {"Zoom100", "cmdZoomOut", "cmdZoomOut"}, {"Zoom(100)", "Zoom(120)"}, 120},
    {"InThenOut",
     {"Zoom100", "cmdZoomIn", "cmdZoomOut"},
     {"Zoom(100)", "Zoom(80)", "Zoom(100)"},
     100},
    {"FromTheStartingLevel", {"cmdZoomIn", "cmdZoomIn"}, {"Zoom(80)", "Zoom(60)"}, 60},
    {"HundredPercentRestoresStepping",
     {"cmdZoomOut", "cmdZoomOut", "Zoom100", "cmdZoomIn"},
     {"Zoom(120)", "Zoom(100)", "Zoom(80)"},
     80},
};

INSTANTIATE_TEST_SUITE_P(Clicks, ZoomSequences, ::testing::ValuesIn(kZoomCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordedAppTest, ShowAllChecksItsEntryForGoodAndQualityEntriesCarryNoMarks) {
    startWith("\"/m/intro.swf\"");
    click("ShowAll");
    // The second click shows that the entry is set rather than toggled, and the Zoom100 after it
    // that another view command does not take the mark away.
    click("ShowAll");
    click("Zoom100");
    EXPECT_TRUE(host::form<app::Main>().menu("ShowAll").Checked());
    for (const char* entry : {"cmdLowQuality", "cmdMediumQuality", "cmdHighQuality"}) {
        click(entry);
        EXPECT_FALSE(host::form<app::Main>().menu(entry).Checked()) << entry;
    }
}

TEST_F(RecordedAppTest, LoopChangesTheMenuBeforeTheControl) {
    startWith("\"/m/intro.swf\"");
    // Set up after start-up, so it is the click's own call that fails. The entry was checked at
    // start, and finding it unchecked shows that the mark changed before the call was made.
    journal().failNext(control::DispId::Loop, host::RuntimeError(440, "Automation error"));
    click("Loop");
    EXPECT_FALSE(host::form<app::Main>().menu("Loop").Checked());
    // An assertion that ends the test, since the next line reads the first box.
    ASSERT_EQ(people.messageBoxes.size(), 1u) << "an untrapped failure shows the runtime's report";
    EXPECT_EQ(people.messageBoxes[0].caption, "Quelmar");
}

TEST_F(RecordedAppTest, CloseWithoutAMovieWindowMakesOnePlaysStopsAndUnloadsIt) {
    app::Main& main = startWith("");
    journal().clear();
    click("Close");
    EXPECT_EQ(journal().texts(), (Texts{"Play()", "Stop()"}));
    EXPECT_FALSE(host::isLoaded("Player"));
    EXPECT_EQ(main.menu("WindowName").Caption(), "&1 Movie not loaded");
}

// With the real control: what the commands leave in it.
class RealControlCommands : public AppTest {
  protected:
    // Looks the control up at each call, so after Close and Play it gives the new window's
    // control. A reference kept from before would point into the unloaded window.
    control::FlashControl& control() {
        auto* c = qobject_cast<control::FlashControl*>(&movie::flash());
        EXPECT_NE(c, nullptr);
        return *c;
    }
};

TEST_F(RealControlCommands, TwoLoopClicksReturnEntryAndControlToTheirFirstState) {
    app::Main& main = startWith("");
    // Both first states are read rather than assumed, so the test holds whichever way the two
    // start.
    const bool entryBefore = main.menu("Loop").Checked();
    const bool controlBefore = control().settings().loop;
    click("Loop");
    EXPECT_NE(main.menu("Loop").Checked(), entryBefore);
    EXPECT_NE(control().settings().loop, controlBefore);
    click("Loop");
    EXPECT_EQ(main.menu("Loop").Checked(), entryBefore);
    EXPECT_EQ(control().settings().loop, controlBefore);
}

TEST_F(RealControlCommands, LoopOffThenANewMovieLeavesTheEntryUncheckedAndTheMovieLooping) {
    app::Main& main = startWith("");
    click("Loop");
    EXPECT_FALSE(control().settings().loop);
    // Close unloads the window along with the control whose loop was turned off. The entry belongs
    // to the frame and stays unchecked, while the next window's control starts out looping.
    click("Close");
    click("Play");  // a fresh movie window
    EXPECT_FALSE(main.menu("Loop").Checked());
    EXPECT_TRUE(control().settings().loop);
}

TEST_F(RealControlCommands, TheZoomLevelSurvivesANewMovieWhileItsControlStartsAfresh) {
    app::Main& main = startWith("");
    click("cmdZoomIn");
    click("cmdLowQuality");
    EXPECT_EQ(control().settings().zoom, 80);
    click("Close");
    click("Play");
    EXPECT_EQ(main.MovieZoom, 80);
    EXPECT_EQ(control().settings().zoom, 100);
    EXPECT_EQ(control().settings().quality, "High");
    // The step starts from the frame's level of 80, not from the 100 the new control shows, so it
    // arrives at 60.
    click("cmdZoomIn");
    EXPECT_EQ(control().settings().zoom, 60);
}

class HelpCommands : public RecordedAppTest {};

TEST_F(HelpCommands, WithTheEmptySettingBothAskWithAnEmptyNameAndSayNothing) {
    app::Main& main = startWith("");
    click("mnuHelpContents");
    click("mnuHelpSearch");
    ASSERT_EQ(people.helpRequests.size(), 2u);
    EXPECT_EQ(people.helpRequests[0].file, "");
    EXPECT_EQ(people.helpRequests[0].command, host::HelpCommand::Contents);
    EXPECT_EQ(people.helpRequests[1].command, host::HelpCommand::PartialKeySearch);
    // The request carries the frame's native window handle, compared as a number.
    EXPECT_EQ(people.helpRequests[0].window, static_cast<quintptr>(main.window()->winId()));
    EXPECT_TRUE(people.messageBoxes.empty());
}

TEST_F(HelpCommands, ANamedFileIsAskedForAtItsContentsOrWithAnEmptySearch) {
    startWith("");
    host::setHelpFile("/usr/share/quelmar/quelmar.html");
    // Search comes first here, the reverse of the test above, so neither command depends on the
    // other having run.
    click("mnuHelpSearch");
    click("mnuHelpContents");
    ASSERT_EQ(people.helpRequests.size(), 2u);
    EXPECT_EQ(people.helpRequests[0].file, "/usr/share/quelmar/quelmar.html");
    EXPECT_EQ(people.helpRequests[0].command, host::HelpCommand::PartialKeySearch);
    EXPECT_EQ(people.helpRequests[1].command, host::HelpCommand::Contents);
    EXPECT_TRUE(people.messageBoxes.empty());
}

TEST_F(HelpCommands, AFailureOnTheWayShowsItsDescriptionInAPlainBox) {
    startWith("");
    host::setHelpFile("/tmp/quelmar.txt");
    // Makes the help request fail. The box then shows the description alone, with no icon.
    people.helpFailure = host::RuntimeError(453, "Can't find DLL entry point WinHelpA in user32");
    click("mnuHelpContents");
    ASSERT_EQ(people.messageBoxes.size(), 1u);
    EXPECT_EQ(people.messageBoxes[0].text, "Can't find DLL entry point WinHelpA in user32");
    EXPECT_EQ(people.messageBoxes[0].icon, host::kIconNone);
    EXPECT_EQ(people.messageBoxes[0].caption, "Quelmar");
}

TEST_F(HelpCommands, F1RunsContents) {
    app::Main& main = startWith("");
    // Qt runs a shortcut only in the active window, so the key is sent once the frame has become
    // active.
    QApplication::setActiveWindow(main.window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.window()));
    QTest::keyClick(main.window(), Qt::Key_F1);
    ASSERT_EQ(people.helpRequests.size(), 1u);
    EXPECT_EQ(people.helpRequests[0].command, host::HelpCommand::Contents);
}

}  // namespace
}  // namespace apptest
