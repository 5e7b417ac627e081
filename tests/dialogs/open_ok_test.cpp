#include "dialog_driver.h"

#include "recording_movie_control.h"

#include <optional>

namespace dialogtest {
namespace {

using Texts = std::vector<QString>;
using apptest::RecordedAppTest;

enum class Press { Click, Enter };

struct Attempt {
    std::optional<QString> text;  // typed over the box; nullopt keeps what it holds
    Press press = Press::Click;
    bool movieFails = false;  // the control refuses the Movie call
};

struct OkCase {
    const char* name;
    std::vector<Attempt> attempts;
    Texts calls;  // every call after the dialog opened, in order
    QString caption;
    bool dialogOpen;  // still open after the last attempt
    QString wayText;  // when open
    QString openFile;
    int beeps;
    Texts errors;  // texts of the error boxes
    bool fitted;
};

void PrintTo(const OkCase& c, std::ostream* os) {
    *os << c.name;
}

QString fileNotFound(const QString& path) {
    return "File not found: '" + path + "'";
}

class OkSequence : public RecordedAppTest, public ::testing::WithParamInterface<OkCase> {
  protected:
    // An empty movie window's height, then a movie in it for OK to close.
    float openOldMovie() {
        startWith("");
        const float freshHeight = movie::player().Height();
        movie::flash().put(control::DispId::Movie, QStringLiteral("/m/old.swf"));
        movie::player().setCaption("old.swf");
        journal().clear();
        return freshHeight;
    }
};

TEST_P(OkSequence, ClosesTheMovieAndOpensTheEntryInAFreshWindow) {
    const OkCase& c = GetParam();
    const float freshHeight = openOldMovie();
    bool dialogOpen = false;
    QString wayText;
    QString openFile;
    whenShown(people, [&](host::Form& f) {
        waitActive(f);
        auto& dialog = static_cast<dialogs::frmOpen&>(f);
        for (const Attempt& a : c.attempts) {
            if (a.text) retype(dialog.Way(), *a.text);
            if (a.movieFails)
                journal().failNext(control::DispId::Movie,
                                   host::RuntimeError(host::RuntimeError::kFileNotFound,
                                                      fileNotFound(dialog.Way().text())));
            if (a.press == Press::Enter)
                key(Qt::Key_Return);
            else
                click(f, "OKButton");
        }
        auto* open = host::loadedForm<dialogs::frmOpen>();
        dialogOpen = open != nullptr;
        if (!open) return;
        EXPECT_TRUE(open->window()->isVisible());
        wayText = open->Way().text();
        openFile = open->OpenFile;
        click(*open, "CancelButton");
    });
    chooseMenu("Open");

    EXPECT_EQ(people.modalWindows, Texts{"frmOpen"});
    EXPECT_EQ(journal().texts(), c.calls);
    EXPECT_TRUE(journal().texts(2).empty()) << "the old movie's control was closed first";
    EXPECT_EQ(dialogOpen, c.dialogOpen);
    if (c.dialogOpen) {
        EXPECT_EQ(wayText, c.wayText);
        EXPECT_EQ(openFile, c.openFile);
    }
    EXPECT_EQ(people.beeps, c.beeps);
    Texts errors;
    for (const auto& box : people.messageBoxes) {
        errors.push_back(box.text);
        EXPECT_EQ(box.icon, host::kIconCritical);
        EXPECT_EQ(box.caption, "Error");
    }
    EXPECT_EQ(errors, c.errors);

    ASSERT_TRUE(host::isLoaded("Player"));
    movie::Player& player = movie::player();
    EXPECT_EQ(player.Caption(), c.caption);
    EXPECT_EQ(host::form<app::Main>().menu("WindowName").Caption(), "&1 Movie not loaded")
        << "the fresh window announced itself before OK captioned it";
    auto& control = static_cast<control::testing::RecordingMovieControl&>(player.Flash());
    EXPECT_EQ(control.serial(), 2 + static_cast<int>(c.attempts.size()))
        << "each OK made a fresh control";
    EXPECT_EQ(player.Height(), c.fitted ? freshHeight + 395 : freshHeight);
    EXPECT_FALSE(host::isLoaded("frmOpen"));
}

const Texts kFresh = {"Play()", "Play()"};  // the window's load handler, then OK's own Play

Texts opened(const QString& movie) {
    return {"Play()", "Play()", "Movie=" + movie};
}
Texts concat(Texts a, const Texts& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const OkCase kOkCases[] = {
    {"WindowsPath",
     {{"C:\\movies\\intro.swf"}},
     opened("C:\\movies\\intro.swf"),
     "intro.swf",
     false,
     "",
     "",
     0,
     {},
     true},
    {"LocalPath",
     {{"/home/ann/films/intro.swf", Press::Enter}},
     opened("/home/ann/films/intro.swf"),
     "intro.swf",
     false,
     "",
     "",
     0,
     {},
     true},
    {"WebAddressIsTheWholeCaption",
     {{"http://example.org/films/intro.swf", Press::Enter}},
     opened("http://example.org/films/intro.swf"),
     "http://example.org/films/intro.swf",
     false,
     "",
     "",
     0,
     {},
     true},
    {"ThreeCharactersAreRefused", {{"a.b"}}, kFresh, "a.b", true, "", "", 1, {}, false},
    {"EmptyEntryIsRefused", {{"", Press::Enter}}, kFresh, "", true, "", "", 1, {}, false},
    {"FourCharactersAreAccepted", {{"a.bc"}}, opened("a.bc"), "a.bc", false, "", "", 0, {}, true},
    {"FailureKeepsTheDialogAndItsText",
     {{"/m/bad.swf", Press::Click, true}},
     opened("/m/bad.swf"),
     "bad.swf",
     true,
     "/m/bad.swf",
     "bad.swf",
     0,
     {fileNotFound("/m/bad.swf")},
     false},
    {"CorrectedEntryAfterAnErrorBox",
     {{"/m/bad.swf", Press::Click, true}, {"/m/good.swf", Press::Enter}},
     concat(opened("/m/bad.swf"), opened("/m/good.swf")),
     "good.swf",
     false,
     "",
     "",
     0,
     {fileNotFound("/m/bad.swf")},
     true},
    {"SameEntryAgainAfterAnErrorBox",
     {{"/m/bad.swf", Press::Click, true}, {std::nullopt, Press::Click}},
     concat(opened("/m/bad.swf"), opened("/m/bad.swf")),
     "bad.swf",
     false,
     "",
     "",
     0,
     {fileNotFound("/m/bad.swf")},
     true},
    {"ShortEntryAfterAnErrorBox",
     {{"/m/bad.swf", Press::Click, true}, {"ab", Press::Enter}},
     concat(opened("/m/bad.swf"), kFresh),
     "ab",
     true,
     "",
     "",
     1,
     {fileNotFound("/m/bad.swf")},
     false},
};

INSTANTIATE_TEST_SUITE_P(Entries, OkSequence, ::testing::ValuesIn(kOkCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dialogtest
