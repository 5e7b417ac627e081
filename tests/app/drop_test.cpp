// Dropping a movie file or a web address onto the frame or a movie window, delivered the way
// the window system delivers a drag: to the frame's top-level window, at a point over one of its
// widgets.

#include "app_fixture.h"
#include "tests/dialogs/dialog_driver.h"

#include "control/flash_control.h"
#include "qt_http_test_server.h"
#include "swf_writer.h"

#include <QMdiArea>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

namespace apptest {
namespace {

using Texts = std::vector<QString>;
// The desktop offers all three, and an accepted drop is still expected to answer with a copy.
constexpr Qt::DropActions kAnyAction = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// A refused drag leaves `dropped` false and `action` at IgnoreAction, since no drop is sent.
struct DragResult {
    bool entered = false;  // the drag was taken: the pointer shows it may be dropped
    bool dropped = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// Drags the data onto the frame's window over the middle of `over`, drops it if the drag was
// taken, and lets the event loop run what the drop queued.
DragResult dragAndDrop(QWidget* over, const QMimeData& data, Qt::DropActions actions = kAnyAction) {
    // A movie window lies inside the frame, so window() gives the frame for it too. The point must
    // then be in the frame's coordinates, which mapTo() works out.
    QWidget* top = over->window();
    QWindow* window = top->windowHandle();
    // There is no handle until the window has been created natively. The failure is recorded and
    // an empty result returned, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_NE(window, nullptr);
    if (!window) return {};
    const QPoint at = over->mapTo(top, over->rect().center());
    DragResult result;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    result.entered = enter.isAccepted();
    if (!result.entered) {
        // Ends the refused drag as the window system would, so that no drag is left open for the
        // next one.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(window, &leave);
        return result;
    }
    QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    result.dropped = drop.isAccepted();
    result.action = drop.dropAction();
    // Opening the movie may wait until the drop event has returned, so callers can check the
    // outcome only after this.
    QCoreApplication::processEvents();
    return result;
}

std::unique_ptr<QMimeData> urlData(const QUrl& url) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls({url});
    return data;
}
std::unique_ptr<QMimeData> textData(const QString& text) {
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
}

// The viewport is the part of the MDI area that the movie windows lie on, so with none loaded its
// middle is bare frame.
QWidget* frameArea() {
    return host::form<app::Main>().mdiArea()->viewport();
}

// What opening an entry left behind, to compare the drop with the Open dialog.
struct Outcome {
    Texts calls;
    int freshControls = 0;
    QString caption;
    float height = 0, width = 0;
    Texts errors;
    int beeps = 0;

    // Compares every field, so one added to the struct joins the comparison by itself, but PrintTo
    // below must be given it by hand.
    bool operator==(const Outcome&) const = default;
};

// gtest finds this through the argument's namespace and uses it to show both outcomes when they
// differ.
void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "caption \"" << o.caption.toStdString() << "\", " << o.freshControls
        << " fresh controls, " << o.height << "x" << o.width << ", " << o.beeps << " beeps, calls:";
    for (const QString& c : o.calls) *os << " " << c.toStdString();
    for (const QString& e : o.errors) *os << "; error \"" << e.toStdString() << "\"";
}

struct DropCase {
    const char* name;
    QString entry;         // as typed into the Open dialog
    // A plain function, so the data is made when the test runs and not while the table is set up.
    // The caller owns what it returns.
    QMimeData* (*drag)();  // what the desktop drags for it
    bool movieFails;       // the control refuses the Movie call
};

void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name;
}

class DropLikeOpen : public RecordedAppTest, public ::testing::WithParamInterface<DropCase> {
  protected:
    // A frame with a movie playing in its window, as a person would have before opening
    // another; the journal then starts afresh.
    void startWithAMovie() {
        // One test calls this three times, while SetUp runs only once, so the runtime and what
        // `people` recorded are put back by hand.
        host::resetRuntime();
        people.messageBoxes.clear();
        people.beeps = 0;
        startWith("\"/m/old.swf\"");
        journal().clear();
        // Read after the old movie has loaded, so outcome() counts only the controls made by the
        // opening under test.
        controlsBefore_ = journal().controlsMade;
    }
    // To be called after startWithAMovie(), or the old movie's own Movie call would take the
    // failure.
    void failIfAsked() {
        if (GetParam().movieFails)
            journal().failNext(control::DispId::Movie,
                               host::RuntimeError(host::RuntimeError::kFileNotFound,
                                                  "File not found: '" + GetParam().entry + "'"));
    }
    Outcome outcome() {
        Outcome o;
        o.calls = journal().texts();
        o.freshControls = journal().controlsMade - controlsBefore_;
        // With no movie window loaded, the caption stays empty and the sizes zero.
        if (host::isLoaded("Player")) {
            o.caption = movie::player().Caption();
            o.height = movie::player().Height();
            o.width = movie::player().Width();
        }
        for (const auto& box : people.messageBoxes) o.errors.push_back(box.text);
        o.beeps = people.beeps;
        return o;
    }
    int controlsBefore_ = 0;
};

// The Open dialog's outcome is the measure. The same entry is opened once by typing and twice by
// dropping, and each drop must leave the same calls, caption, size, errors and beeps.
TEST_P(DropLikeOpen, OnTheFrameOrAMovieWindowOpensAsFileOpenWithThatEntry) {
    const DropCase& c = GetParam();
    startWithAMovie();
    // Handed over before the menu is chosen, so that it is ready when the dialog appears.
    dialogtest::whenShown(people, [&](host::Form& f) {
        dialogtest::waitActive(f);
        auto& dialog = static_cast<dialogs::frmOpen&>(f);
        dialogtest::retype(dialog.Way(), c.entry);
        failIfAsked();
        dialogtest::click(f, "OKButton");
        // If OK left the dialog loaded, Cancel closes it, so that it does not stay up into the
        // rest of the test.
        if (auto* open = host::loadedForm<dialogs::frmOpen>())
            dialogtest::click(*open, "CancelButton");
    });
    dialogtest::chooseMenu("Open");
    const Outcome byDialog = outcome();
    // Also holds for the file that cannot be opened: a fresh control is made before its Movie call
    // is refused.
    EXPECT_EQ(byDialog.freshControls, 1);

    const std::unique_ptr<QMimeData> data(c.drag());
    for (bool ontoMovieWindow : {true, false}) {
        startWithAMovie();
        // Leaves the bare frame as the target. The count of controls was taken before this, so it
        // still covers just the drop.
        if (!ontoMovieWindow) host::Unload(movie::Player::kClassName);
        QWidget* target =
            ontoMovieWindow ? static_cast<QWidget*>(&movie::player().Flash()) : frameArea();
        failIfAsked();
        const DragResult drag = dragAndDrop(target, *data);
        EXPECT_TRUE(drag.entered);
        EXPECT_TRUE(drag.dropped);
        EXPECT_EQ(drag.action, Qt::CopyAction);
        EXPECT_EQ(outcome(), byDialog)
            << (ontoMovieWindow ? "onto the movie window" : "onto the frame");
        EXPECT_FALSE(host::isLoaded("frmOpen"));
    }
}

// `entry` is what each drag must come down to. File addresses lose their scheme and %20 becomes a
// blank; web addresses stay whole, query included; and blanks and line ends around dropped text
// are cut off.
const DropCase kDropCases[] = {
    {"LocalFile", "/m/intro.swf",
     [] { return urlData(QUrl::fromLocalFile("/m/intro.swf")).release(); }, false},
    {"LocalFileWithABlankInItsName", "/m/my movie.swf",
     [] { return urlData(QUrl("file:///m/my%20movie.swf")).release(); }, false},
    {"FileUrlAsText", "/m/a b.swf", [] { return textData("file:///m/a%20b.swf").release(); },
     false},
    {"WebAddressAsAUrl", "http://example.org/games/a.swf",
     [] { return urlData(QUrl("http://example.org/games/a.swf")).release(); }, false},
    {"WebAddressAsText", "https://example.org/a.swf?x=1",
     [] { return textData("  https://example.org/a.swf?x=1\n").release(); }, false},
    {"AFileThatCannotBeOpenedShowsTheErrorBox", "/m/gone.swf",
     [] { return urlData(QUrl::fromLocalFile("/m/gone.swf")).release(); }, true},
};

INSTANTIATE_TEST_SUITE_P(Entries, DropLikeOpen, ::testing::ValuesIn(kDropCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    QMimeData* (*drag)();
    // What the drag's source allows. It differs from kAnyAction only in the last case, where a
    // copy is not on offer.
    Qt::DropActions actions;
};

class RefusedDrops : public RecordedAppTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedDrops, AreNotTakenAndChangeNothing) {
    startWith("\"/m/old.swf\"");
    journal().clear();
    const std::unique_ptr<QMimeData> data(GetParam().drag());
    // The movie window stays loaded for both targets, since a refused drag must leave it as it
    // was.
    for (QWidget* target : {static_cast<QWidget*>(&movie::player().Flash()), frameArea()}) {
        const DragResult drag = dragAndDrop(target, *data, GetParam().actions);
        EXPECT_FALSE(drag.entered);
        EXPECT_TRUE(journal().texts().empty());
        EXPECT_EQ(movie::player().Caption(), "old.swf");
        EXPECT_TRUE(people.messageBoxes.empty());
    }
}

// Several are near misses of drags that are taken. One web address as text is accepted but two
// lines are not; the long address is 19 characters plus 1000; and the file offered as a move is
// the one LocalFile drops with success.
const RefusedCase kRefusedCases[] = {
    {"Nothing", [] { return new QMimeData; }, kAnyAction},
    {"PlainWords", [] { return textData("a movie I like").release(); }, kAnyAction},
    {"TwoLinesOfText", [] { return textData("http://a.org/x.swf\nhttp://b.org/y.swf").release(); },
     kAnyAction},
    {"AnotherKindOfAddress", [] { return urlData(QUrl("ftp://example.org/a.swf")).release(); },
     kAnyAction},
    {"AFileOnAnotherHost", [] { return urlData(QUrl("file://server/share/a.swf")).release(); },
     kAnyAction},
    {"AnAddressLongerThanTheOpenBoxTakes",
     [] { return urlData(QUrl("http://example.org/" + QString(1000, 'a'))).release(); },
     kAnyAction},
    {"AFileOfferedOnlyAsAMove",
     [] { return urlData(QUrl::fromLocalFile("/m/intro.swf")).release(); }, Qt::MoveAction},
};

INSTANTIATE_TEST_SUITE_P(Drags, RefusedDrops, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

class RealDrop : public AppTest {
  protected:
    // The red value marks the movie: a test tells which file is playing from the background. The
    // file is closed, and so fully written, when this returns.
    QString writeMovie(const QString& name, std::uint8_t red) {
        const auto bytes = swf::testing::MovieBuilder().background(red, 20, 30).showFrame().build();
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return file.fileName();
    }
    // Asks for the current movie window's control at each call, so after a drop it gives the new
    // one. Null if that is not the real control.
    control::FlashControl* control() {
        return qobject_cast<control::FlashControl*>(&movie::player().Flash());
    }
    QTemporaryDir dir;
};

TEST_F(RealDrop, AMovieFileDroppedOnThePlayingOneReplacesItInAFittedWindow) {
    startWith(host::commandLineFromArguments({writeMovie("first.swf", 10)}));
    ASSERT_NE(control(), nullptr);
    // Turns null when the widget is destroyed, which a plain pointer could not show.
    QPointer<QWidget> oldWindow = movie::player().window();
    const auto data = urlData(QUrl::fromLocalFile(writeMovie("second movie.swf", 200)));
    const DragResult drag = dragAndDrop(control(), *data);
    ASSERT_TRUE(drag.dropped);
    // The old window may be waiting for deleteLater(), which processEvents() does not carry out
    // when called outside an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldWindow.isNull()) << "the movie opens in a fresh movie window";
    EXPECT_EQ(movie::player().Caption(), "second movie.swf");
    ASSERT_NE(control(), nullptr);
    ASSERT_TRUE(control()->movie().has_value());
    // Red 200 is the second file; the first was written with 10.
    EXPECT_EQ(control()->movie()->background, QColor(200, 20, 30));
    EXPECT_EQ(movie::player().Height(), movie::player().Flash().Height() + 405);
    EXPECT_TRUE(people.messageBoxes.empty());
}

TEST_F(RealDrop, AWebAddressDroppedOnTheEmptyFrameIsDownloadedAndPlays) {
    host::testing::QtHttpTestServer server;
    const auto bytes = swf::testing::MovieBuilder().background(5, 150, 60).showFrame().build();
    server.serve("/games/web.swf",
                 host::testing::HttpRoute().withBody(QByteArray(
                     reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))));
    startWith("");
    const QString address = server.url("/games/web.swf").toString();
    // Dropped as text, the way a browser's address may arrive, so the frame has to recognise the
    // address itself.
    const auto data = textData(address);
    ASSERT_TRUE(dragAndDrop(frameArea(), *data).dropped);
    // The caption is the whole address, where a local file gives its name alone. It is checked
    // before the wait, so it does not depend on the download having finished.
    EXPECT_EQ(movie::player().Caption(), address);
    ASSERT_NE(control(), nullptr);
    // Waits up to about two seconds in steps of 10 ms. qWait() runs the event loop, which the
    // download needs in order to go on.
    for (int i = 0; i < 200 && !control()->movie(); ++i) QTest::qWait(10);
    // Ends the test if the movie never came, since the next line reads through the optional.
    ASSERT_TRUE(control()->movie().has_value());
    EXPECT_EQ(control()->movie()->background, QColor(5, 150, 60));
    EXPECT_TRUE(people.messageBoxes.empty());
}

}  // namespace
}  // namespace apptest
