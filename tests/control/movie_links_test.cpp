/*
 * Checks what happens when a movie asks for something outside itself: a link to open or a command
 * for its window. decideLink() sorts a link into asking the user, loading a movie or ignoring it,
 * without opening anything. DesktopMovieRequests then puts the question to the user or passes a
 * command to a callback, while PrintingMovieRequests writes a line of text instead. Scripted
 * answers stand in for the user, so no real dialog or browser is needed.
 */
#include "control/movie_links.h"

#include <gtest/gtest.h>

#include <sstream>

#include "qt_test_application.h"
#include "scripted_interaction.h"

namespace control::testing {
namespace {

// Fills LinkRequest by position, so the order here must match the order of its fields. The
// defaults suit a plain link that sends no variables.
LinkRequest link(QString address, QString target, LinkMethod method = LinkMethod::None,
                 swf::loading::UrlVariables variables = {}) {
    return {std::move(address), std::move(target), method, std::move(variables)};
}

TEST(MovieLinks, WhatBecomesOfALink) {
    const QUrl web("http://games.example.com/arcade/game.swf");
    const QUrl local = QUrl::fromLocalFile("/home/ann/games/game.swf");
    using Kind = LinkDecision::Kind;
    struct Case {
        LinkRequest link;
        QUrl movie;
        Kind kind;
        QString url;  // AskToOpen: the address opened
    };
    // A relative link is resolved against the movie's address, so help.html replaces game.swf in
    // /arcade/; from a movie on disk the same link is ignored. A target such as _level1 or
    // _root.content makes it a movie to load, not a page. Variables join the query for Post as
    // well as Get, after an existing one if present: x=1 is followed by q=a%26b, with the
    // ampersand encoded so that it cannot split the value.
    const Case cases[] = {
        {link("http://example.org/page?a=1", "_blank"), web, Kind::AskToOpen,
         "http://example.org/page?a=1"},
        {link("https://example.org/", "_self"), web, Kind::AskToOpen, "https://example.org/"},
        {link("mailto:ann@example.org", ""), web, Kind::AskToOpen, "mailto:ann@example.org"},
        {link("help.html", "helpWindow"), web, Kind::AskToOpen,
         "http://games.example.com/arcade/help.html"},
        {link("help.html", ""), local, Kind::Ignore, ""},
        {link("javascript:alert(document.cookie)", ""), web, Kind::Ignore, ""},
        {link("JavaScript:void(0)", "_blank"), web, Kind::Ignore, ""},
        {link("file:///etc/passwd", ""), web, Kind::Ignore, ""},
        {link("ftp://example.org/x", ""), web, Kind::Ignore, ""},
        {link("http://", ""), web, Kind::Ignore, ""},
        {link("level2.swf", "_level1"), web, Kind::LoadMovie, ""},
        {link("menu.swf", "_root.content"), web, Kind::LoadMovie, ""},
        {link("http://example.org/s", "_blank", LinkMethod::Get, {{"name", "Ann Lee"}, {"n", "1"}}),
         web, Kind::AskToOpen, "http://example.org/s?name=Ann%20Lee&n=1"},
        {link("http://example.org/s?x=1", "", LinkMethod::Post, {{"q", "a&b"}}), web,
         Kind::AskToOpen, "http://example.org/s?x=1&q=a%26b"},
    };
    for (const Case& c : cases) {
        const LinkDecision d = decideLink(c.link, c.movie);
        EXPECT_EQ(d.kind, c.kind) << c.link.address.toStdString();
        if (c.kind == Kind::AskToOpen) {
            // The fully encoded form keeps %20 and %26 visible. The default form of toString()
            // could show the space decoded and hide a difference.
            EXPECT_EQ(d.url.toString(QUrl::FullyEncoded), c.url) << c.link.address.toStdString();
        }
        // A reason is given exactly when the link is ignored, and the other two outcomes leave it
        // empty.
        EXPECT_EQ(d.reason.isEmpty(), c.kind != Kind::Ignore) << c.link.address.toStdString();
    }
}

TEST(MovieLinks, TheUserDecidesSeeingTheWholeAddress) {
    host::testing::ensureQtApplication();
    host::testing::ScriptedInteraction person;
    DesktopMovieRequests requests;
    const QUrl url("http://example.org/a/very/long/path?with=query&and=more#part");
    // The answers are used in order: the first question is refused and the second accepted.
    person.questionAnswers = {false, true};
    requests.openLink(url, "_blank");
    EXPECT_TRUE(person.openedAddresses.empty());  // refused
    requests.openLink(url, "_blank");
    ASSERT_EQ(person.openedAddresses.size(), 1u);  // accepted
    EXPECT_EQ(person.openedAddresses[0], url);
    // Two questions for the same address show that the refusal was not remembered.
    ASSERT_EQ(person.questions.size(), 2u);
    EXPECT_TRUE(person.questions[0].text.startsWith("Open this address in your browser?"));
    // The question must show the query and the fragment too, so the user sees the same address
    // that would be opened.
    EXPECT_TRUE(person.questions[0].text.contains(url.toString(QUrl::FullyEncoded)));
}

TEST(MovieLinks, FsCommandsReachTheWindowExceptExec) {
    struct Case {
        QString command, arguments;
        FsCommandKind kind;
        bool on;
    };
    // Command names and their arguments are matched without regard to case, and "1" counts as on
    // just like "true". Commands that are not switches leave the flag false, whatever their
    // argument.
    const Case cases[] = {
        {"quit", "", FsCommandKind::Quit, false},
        {"FullScreen", "true", FsCommandKind::FullScreen, true},
        {"fullscreen", "false", FsCommandKind::FullScreen, false},
        {"allowscale", "1", FsCommandKind::AllowScale, true},
        {"showmenu", "false", FsCommandKind::ShowMenu, false},
        {"trapallkeys", "TRUE", FsCommandKind::TrapAllKeys, true},
        {"exec", "rm -rf ~", FsCommandKind::Exec, false},
        {"myGameEvent", "42", FsCommandKind::Other, false},
    };
    std::vector<FsCommandKind> reached;
    // The callback stands in for the window and notes which kinds get through to it.
    DesktopMovieRequests requests([&](const FsCommand& c) { reached.push_back(c.kind); });
    std::ostringstream printed;
    PrintingMovieRequests printing(printed);
    for (const Case& c : cases) {
        const FsCommand parsed = parseFsCommand(c.command, c.arguments);
        EXPECT_EQ(parsed.kind, c.kind) << c.command.toStdString();
        EXPECT_EQ(parsed.on, c.on) << c.command.toStdString();
        requests.fsCommand(parsed);
        printing.fsCommand(parsed);
    }
    // Six of the eight commands arrive, in the order sent, with FullScreen twice for on and off.
    // Exec and the movie's own myGameEvent are held back.
    const std::vector<FsCommandKind> expected = {
        FsCommandKind::Quit,       FsCommandKind::FullScreen, FsCommandKind::FullScreen,
        FsCommandKind::AllowScale, FsCommandKind::ShowMenu,   FsCommandKind::TrapAllKeys};
    EXPECT_EQ(reached, expected);
    // The arguments of exec appear only as printed text, followed by the refusal. The search
    // includes the line end, so nothing may follow it on that line.
    EXPECT_NE(printed.str().find("fscommand: exec rm -rf ~ - refused\n"), std::string::npos);
    EXPECT_NE(printed.str().find("fscommand: quit - not done\n"), std::string::npos);
    printing.openLink(QUrl("http://example.org/x"), "_blank");
    EXPECT_NE(printed.str().find("getURL: http://example.org/x (target _blank) - not opened\n"),
              std::string::npos);
}

}  // namespace
}  // namespace control::testing
