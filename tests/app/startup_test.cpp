/*
 * These tests start the application with a given command line and check what the movie control is
 * told, which windows open and what message box appears. startWith() does the whole start-up, so
 * files, servers and planned failures have to be ready before it is called, and the journal and
 * message boxes are read after it. The table and the tests on RecordedAppTest compare recorded
 * control calls, while the RealControlStartup tests let a FlashControl load a movie from disk or
 * over HTTP and look at the result.
 */
#include "app_fixture.h"

#include "qt_http_test_server.h"
#include "swf_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace apptest {
namespace {

using Texts = std::vector<QString>;

// What the first control hears while start-up prepares it, before unloading it.
const Texts kPreparation = {"Play()", "Zoom(100)", "Loop=true", "Playing=false", "Quality2=Medium"};

// The first list is taken by value, so kPreparation stays as it is while each table row gets its
// own extended copy.
Texts concat(Texts a, const Texts& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The caption is compared only when movieWindow is true. An empty errorText means that no message
// box at all may appear, and any other text also requires the critical icon and the caption
// "Error".
struct StartupCase {
    const char* name;
    QString commandLine;
    QString swfFile;
    Texts calls;
    bool movieWindow;  // a movie window is open afterwards
    QString caption;   // its caption
    bool loopChecked;
    QString windowName;
    QString errorText;  // "" when no error box is shown
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const StartupCase& c, std::ostream* os) {
    *os << c.name;
}

class StartupTable : public RecordedAppTest, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(StartupTable, SendsTheExactCallsAndLeavesTheMenuAndWindows) {
    const StartupCase& c = GetParam();
    app::Main& main = startWith(c.commandLine);
    EXPECT_EQ(main.SWFFile, c.swfFile);
    // The whole lists are compared, so an extra, missing or reordered call fails the case just as
    // a wrong value does.
    EXPECT_EQ(journal().texts(), c.calls);
    EXPECT_EQ(host::isLoaded("Player"), c.movieWindow);
    if (c.movieWindow) {
        EXPECT_EQ(movie::player().Caption(), c.caption);
        // Only the second control, made for the movie, stays.
        EXPECT_EQ(journal().controlsMade, 2);
    }
    EXPECT_EQ(main.menu("Loop").Checked(), c.loopChecked);
    EXPECT_EQ(main.menu("WindowName").Caption(), c.windowName);
    EXPECT_FALSE(main.menu("WindowName").Enabled());
    if (c.errorText.isEmpty()) {
        EXPECT_TRUE(people.messageBoxes.empty());
    } else {
        // This has to be an ASSERT, since the lines below index the first box and would read past
        // the end of an empty list.
        ASSERT_EQ(people.messageBoxes.size(), 1u);
        EXPECT_EQ(people.messageBoxes[0].text, c.errorText);
        EXPECT_EQ(people.messageBoxes[0].icon, host::kIconCritical);
        EXPECT_EQ(people.messageBoxes[0].caption, "Error");
    }
    EXPECT_TRUE(main.window()->isVisible()) << "the frame opens in every case";
}

// The file is the command line without its first and last characters, whatever they are: quotes
// vanish cleanly, but C:\movies\intro.swf becomes :\movies\intro.sw. Two characters leave an empty
// text, which counts as no argument, while a single character cannot lose two and ends in the
// error before the control hears anything. Rows copy kPreparation while they are built, so it must
// stay defined above this table in the same file.
const StartupCase kStartupCases[] = {
    {"QuotedWindowsPath", "\"C:\\movies\\intro.swf\"", "C:\\movies\\intro.swf",
     concat(kPreparation, {"Play()", "Play()", "Movie=C:\\movies\\intro.swf"}), true, "intro.swf",
     true, "&1 Movie not loaded", ""},
    {"QuotedLocalPath", "\"/home/ann/movies/intro.swf\"", "/home/ann/movies/intro.swf",
     concat(kPreparation, {"Play()", "Play()", "Movie=/home/ann/movies/intro.swf"}), true,
     "intro.swf", true, "&1 Movie not loaded", ""},
    {"UnquotedPathLosesItsEnds", "C:\\movies\\intro.swf", ":\\movies\\intro.sw",
     concat(kPreparation, {"Play()", "Play()", "Movie=:\\movies\\intro.sw"}), true, "intro.sw",
     true, "&1 Movie not loaded", ""},
    {"SeveralWordsAreOneText", "\"/home/ann/big movie.swf\" --fast",
     "/home/ann/big movie.swf\" --fas",
     concat(kPreparation, {"Play()", "Play()", "Movie=/home/ann/big movie.swf\" --fas"}), true,
     "big movie.swf\" --fas", true, "&1 Movie not loaded", ""},
    {"WebAddressIsItsOwnCaption", "\"http://example.org/a/b.swf\"", "http://example.org/a/b.swf",
     concat(kPreparation, {"Play()", "Play()", "Movie=http://example.org/a/b.swf"}), true,
     "http://example.org/a/b.swf", true, "&1 Movie not loaded", ""},
    // A file manager's "Open With" may hand over a local file as a file: URL (%u).
    {"FileUrlOpensTheFileItNamesCaptionedByItsName", "\"file:///home/ann/my%20movie.swf\"",
     "/home/ann/my movie.swf",
     concat(kPreparation, {"Play()", "Play()", "Movie=/home/ann/my movie.swf"}), true,
     "my movie.swf", true, "&1 Movie not loaded", ""},
    {"FileUrlOfAnotherHostIsKeptAsGiven", "\"file://server/m.swf\"", "file://server/m.swf",
     concat(kPreparation, {"Play()", "Play()", "Movie=file://server/m.swf"}), true,
     "file://server/m.swf", true, "&1 Movie not loaded", ""},
    {"NoArgument", "", "", kPreparation, false, "", true, "&1 Movie not loaded", ""},
    {"TwoCharactersAreNoArgument", "\"\"", "", kPreparation, false, "", true, "&1 Movie not loaded",
     ""},
    {"OneCharacterFailsAtOnce",
     "x",
     "",
     {},
     false,
     "",
     false,
     "(none)",
     "Invalid procedure call or argument"},
};

// The case name becomes part of the test's name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(CommandLines, StartupTable, ::testing::ValuesIn(kStartupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordedAppTest, StartupFitsTheMovieWindowAroundTheControl) {
    // The design size is read before start-up has changed the window. The runtime is then reset so
    // that startWith() does not begin with what this reading left behind.
    const float designHeight = movie::player().Height();
    const float designWidth = movie::player().Width();
    host::resetRuntime();
    startWith("\"/m/intro.swf\"");
    EXPECT_EQ(movie::player().Height(), designHeight + 395);
    EXPECT_EQ(movie::player().Width(), designWidth);
}

TEST_F(RecordedAppTest, AFailingControlStopsStartupAtThatStep) {
    // The failure is armed before startWith(), because start-up itself sets Movie within that
    // call.
    journal().failNext(
        control::DispId::Movie,
        host::RuntimeError(host::RuntimeError::kFileNotFound, "File not found: '/no/such.swf'"));
    startWith("\"/no/such.swf\"");
    ASSERT_EQ(people.messageBoxes.size(), 1u);
    EXPECT_EQ(people.messageBoxes[0].text, "File not found: '/no/such.swf'");
    EXPECT_EQ(people.messageBoxes[0].caption, "Error");
    movie::Player& player = movie::player();
    // The caption is already there although setting Movie failed, so start-up must name the window
    // before it hands the file to the control.
    EXPECT_EQ(player.Caption(), "such.swf");
    // Not fitted: the control keeps the size the window's resize handler gave it.
    EXPECT_EQ(player.Flash().Height(), player.Height() - 405);
}

// Deriving from AppTest and not RecordedAppTest leaves these tests without a journal; they look at
// the control's own state instead.
class RealControlStartup : public AppTest {};

TEST_F(RealControlStartup, AMissingFileShowsTheErrorBoxNamingItAndTheFrameOpens) {
    app::Main& main = startWith("\"/no/such.swf\"");
    ASSERT_EQ(people.messageBoxes.size(), 1u);
    // No failure is planned here, so the text has to come from really trying to open the missing
    // path.
    EXPECT_EQ(people.messageBoxes[0].text, "File not found: '/no/such.swf'");
    EXPECT_EQ(people.messageBoxes[0].icon, host::kIconCritical);
    EXPECT_EQ(people.messageBoxes[0].caption, "Error");
    EXPECT_TRUE(main.window()->isVisible());
}

TEST_F(RealControlStartup, ALocalMovieOpensInAFittedWindowCaptionedWithItsName) {
    QTemporaryDir dir;
    QFile file(dir.filePath("intro.swf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The background colour serves as the movie's mark: finding it in the control later proves
    // that this file was parsed.
    const auto bytes = swf::testing::MovieBuilder().background(0, 128, 255).showFrame().build();
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // QFile buffers what is written, so the file is closed to have all its bytes on disk before
    // start-up reads it.
    file.close();

    app::Main& main = startWith(host::commandLineFromArguments({file.fileName()}));
    EXPECT_TRUE(people.messageBoxes.empty());
    EXPECT_EQ(main.Caption(), "Corvessa 2");
    movie::Player& player = movie::player();
    EXPECT_EQ(player.Caption(), "intro.swf");
    auto* control = qobject_cast<control::FlashControl*>(&player.Flash());
    ASSERT_NE(control, nullptr);
    // The optional is checked with an ASSERT because the next line dereferences it.
    ASSERT_TRUE(control->movie().has_value());
    EXPECT_EQ(control->movie()->background, QColor(0, 128, 255));
    EXPECT_TRUE(control->settings().loop) << "start-up's loop setting went with the first control";
    EXPECT_EQ(player.Height(), player.Flash().Height() + 405);
}

TEST_F(RealControlStartup, AWebAddressIsDownloadedAndPlaysAsTheOpenDialogWouldPlayIt) {
    host::testing::QtHttpTestServer server;
    const auto bytes = swf::testing::MovieBuilder().background(90, 0, 200).showFrame().build();
    server.serve("/m/web.swf",
                 host::testing::HttpRoute().withBody(QByteArray(
                     reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))));
    // The port belongs to the running server, so the address is asked of it and not written out.
    const QString address = server.url("/m/web.swf").toString();
    startWith(host::commandLineFromArguments({address}));
    EXPECT_TRUE(people.messageBoxes.empty());
    movie::Player& player = movie::player();
    EXPECT_EQ(player.Caption(), address);
    auto* control = qobject_cast<control::FlashControl*>(&player.Flash());
    ASSERT_NE(control, nullptr);
    // The download advances only while the event loop runs, which qWait() sees to. The loop gives
    // up after 200 waits of 10 ms, about two seconds, and ends sooner once the movie is there.
    for (int i = 0; i < 200 && !control->movie(); ++i) QTest::qWait(10);
    ASSERT_TRUE(control->movie().has_value());
    EXPECT_EQ(control->movie()->background, QColor(90, 0, 200));
    // A count of 2 would mean that start-up and the control had each fetched the address.
    EXPECT_EQ(server.requestCount("/m/web.swf"), 1);
}

}  // namespace
}  // namespace apptest
