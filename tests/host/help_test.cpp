/*
 * Follows a help request from the WinHelp call to the window that shows the file. WinHelp checks
 * the command and its data and hands acceptable requests to the current interaction, here a
 * scripted one that records them. openHelpWindow builds the viewer itself, with a keyword field
 * for searches. QtInteraction joins the two, and opens a window only for a file it can read.
 */
#include "host/help_window.h"
#include "host/qt_interaction.h"
#include "host/win_help.h"
#include "qt_print.h"
#include "qt_test_application.h"
#include "scripted_interaction.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextBrowser>

namespace {

TEST(WinHelp, PassesContentsAndSearchRequestsAndRefusesOthersQuietly) {
    host::testing::ScriptedInteraction people;
    const std::int16_t zero = 0;
    EXPECT_EQ(host::WinHelp(7, "guide.txt", host::kHelpContents, &zero), 1);
    EXPECT_EQ(host::WinHelp(7, "guide.txt", host::kHelpPartialKey, &zero), 1);
    // An empty file name is still passed on, and the 0 comes back from the interaction; it is the
    // third request recorded.
    EXPECT_EQ(host::WinHelp(7, "", host::kHelpContents, &zero), 0)
        << "nothing named, nothing shown";
    // An unknown command, or a key search without a keyword pointer, is turned down before the
    // interaction hears of it. That is why five calls leave three requests.
    EXPECT_EQ(host::WinHelp(7, "guide.txt", 99, &zero), 0);
    EXPECT_EQ(host::WinHelp(7, "guide.txt", host::kHelpPartialKey, nullptr), 0);
    ASSERT_EQ(people.helpRequests.size(), 3u);
    EXPECT_EQ(people.helpRequests[0].window, 7u);
    EXPECT_EQ(people.helpRequests[1].command, host::HelpCommand::PartialKeySearch);
    EXPECT_EQ(people.helpRequests[2].file, "");
}

TEST(HelpWindow, ShowsTheFileAtItsContentsOrWithAnEmptyKeyword) {
    host::testing::ensureQtApplication();
    QTemporaryDir dir;
    QFile file(dir.filePath("guide.html"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<h1>Playing movies</h1><p>Press F5 to play.</p>");
    // Closing flushes the text to disk, so that the viewer reads the whole page.
    file.close();

    QWidget* contents = host::openHelpWindow({0, file.fileName(), host::HelpCommand::Contents});
    // The test finds the parts by object name, so "Contents" and "Keyword" have to stay as they
    // are in the window.
    auto* text = contents->findChild<QTextBrowser*>("Contents");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->toPlainText().contains("Press F5 to play."));
    // The keyword field belongs to searches; a contents request must not show one.
    EXPECT_EQ(contents->findChild<QLineEdit*>("Keyword"), nullptr);
    EXPECT_TRUE(contents->windowTitle().startsWith("guide.html"));
    // The test owns the returned window and deletes it before opening the next.
    delete contents;

    QWidget* search =
        host::openHelpWindow({0, file.fileName(), host::HelpCommand::PartialKeySearch});
    auto* keyword = search->findChild<QLineEdit*>("Keyword");
    ASSERT_NE(keyword, nullptr);
    EXPECT_TRUE(keyword->text().isEmpty());
    delete search;
}

}  // namespace

namespace {

TEST(HelpWindow, ThePlayersViewerShowsNothingWithoutAReadableFile) {
    host::testing::ensureQtApplication();
    host::QtInteraction viewer;
    // Counts top-level windows by object name. The tests compare with an earlier count, so a help
    // window left open elsewhere doesn't upset the result.
    auto helpWindows = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) n += w->objectName() == "HelpWindow";
        return n;
    };
    const int before = helpWindows();
    EXPECT_FALSE(viewer.showHelp({0, "", host::HelpCommand::Contents}));
    EXPECT_FALSE(viewer.showHelp({0, "/no/such/help.txt", host::HelpCommand::Contents}));
    EXPECT_EQ(helpWindows(), before);

    QTemporaryDir dir;
    QFile file(dir.filePath("guide.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Quelmar plays Flash movies.");
    file.close();
    EXPECT_TRUE(viewer.showHelp({0, file.fileName(), host::HelpCommand::PartialKeySearch}));
    EXPECT_EQ(helpWindows(), before + 1);
    // showHelp returns just a success flag, so the window has to be found again by name to be
    // deleted. topLevelWidgets() returns a list of its own, which deleting a window doesn't
    // change.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "HelpWindow") delete w;
}

}  // namespace
