/*
 * Checks the Open dialog itself: typing limits, keyboard handling, layout, and what OK and Cancel
 * do to the movie. Each interactive test queues a script, opens the dialog from the menu or by
 * Ctrl+O, and compares the values the script saved once the dialog has closed. The RecordedAppTest
 * cases look at the calls noted in a journal, while the AppTest case loads small generated movies
 * into a FlashControl and inspects the result.
 */
#include "dialog_driver.h"

#include "control/flash_control.h"
#include "recording_movie_control.h"
#include "swf_writer.h"

#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

namespace dialogtest {
namespace {

using Texts = std::vector<QString>;
using apptest::AppTest;
using apptest::RecordedAppTest;

TEST_F(RecordedAppTest, TheBoxTakesAtMostAThousandCharactersTypedOrPasted) {
    startWith("");
    QString typed;
    QString pasted;
    whenShown(people, [&](host::Form& f) {
        waitActive(f);
        auto& dialog = static_cast<dialogs::frmOpen&>(f);
        // These are 995 + 10 = 1005 characters, so the box keeps the first 1000 and drops the last
        // five, "ghij" and the "f" before them excepted: it ends in "bcdef".
        type(QString(995, 'a') + "bcdefghij");
        typed = dialog.Way().text();
        QGuiApplication::clipboard()->setText(QString(1200, 'p'));
        // Emptying the box first gives the paste its full room, and the click inside retype leaves
        // the focus there for Ctrl+V.
        retype(dialog.Way(), "");
        key(Qt::Key_V, Qt::ControlModifier);
        pasted = dialog.Way().text();
        key(Qt::Key_Return);
    });
    chooseMenu("Open");
    EXPECT_EQ(typed, QString(995, 'a') + "bcdef");
    EXPECT_EQ(pasted, QString(1000, 'p'));
    EXPECT_EQ(journal().texts().back(), "Movie=" + QString(1000, 'p'));
}

TEST_F(RecordedAppTest, EscapeDoesNothingAndCancelLeavesTheMovieAlone) {
    startWith("\"/m/old.swf\"");
    // Loading old.swf at the start has made calls of its own; clearing them lets the empty journal
    // at the end prove that Cancel made none.
    journal().clear();
    bool openAfterEscape = false;
    QString textAfterEscape;
    whenShown(people, [&](host::Form& f) {
        waitActive(f);
        auto& dialog = static_cast<dialogs::frmOpen&>(f);
        type("/m/new.swf");
        key(Qt::Key_Escape);
        key(Qt::Key_Tab);  // onto OK, where Escape does nothing either
        key(Qt::Key_Escape);
        // Both are read before the Cancel click, since afterwards the dialog is gone whether or
        // not Escape had closed it.
        openAfterEscape = dialog.isLoaded() && dialog.window()->isVisible();
        textAfterEscape = dialog.Way().text();
        click(f, "CancelButton");
    });
    chooseMenu("Open");
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(textAfterEscape, "/m/new.swf");
    EXPECT_FALSE(host::isLoaded("frmOpen"));
    EXPECT_TRUE(journal().calls.empty());
    EXPECT_EQ(movie::player().Caption(), "old.swf");
    EXPECT_EQ(people.beeps, 0);
}

TEST_F(RecordedAppTest, TheTextBoxHasTheFocusAndTabWalksTheButtonsInOrder) {
    startWith("");
    Texts order;
    whenShown(people, [&](host::Form& f) {
        waitActive(f);
        // Four controls take the focus, so the fifth round shows that Tab wraps back to the text
        // box.
        for (int i = 0; i < 5; ++i) {
            order.push_back(focused() ? focused()->objectName() : "(none)");
            key(Qt::Key_Tab);
        }
        click(f, "CancelButton");
    });
    chooseMenu("Open");
    EXPECT_EQ(order, (Texts{"Way", "OKButton", "CancelButton", "cmdBrowse", "Way"}));
}

TEST_F(RecordedAppTest, CtrlOOpensTheDialogCentredOnTheFrame) {
    app::Main& main = startWith("");
    // The shortcut only works in an active window, so the frame is activated and waited for before
    // the key is sent.
    main.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.window()));
    QPoint centre;
    whenShown(people, [&](host::Form& f) {
        // The position is taken while the dialog is on screen, because the key press below returns
        // only after it has closed.
        centre = f.window()->frameGeometry().center();
        click(f, "CancelButton");
    });
    QTest::keyClick(main.window(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(people.modalWindows, Texts{"frmOpen"});
    // Within a few pixels: the frame's own decorations shift its centre a little.
    const QPoint offset = centre - main.window()->frameGeometry().center();
    EXPECT_LE(std::abs(offset.x()), 3);
    EXPECT_LE(std::abs(offset.y()), 3);
}

TEST_F(RecordedAppTest, TheDialogHasItsFixedDesign) {
    startWith("");
    auto& dialog = host::form<dialogs::frmOpen>();
    QWidget* w = dialog.window();
    EXPECT_EQ(dialog.Caption(), "Open");
    // At 15 twips to the pixel, 4095 / 15 = 273 and 1560 / 15 = 104.
    EXPECT_EQ(w->size(), QSize(273, 104)) << "client 4095 x 1560 twips";
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "a fixed border";
    EXPECT_FALSE(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(w->parentWidget(), host::form<app::Main>().window())
        << "owned by the frame, so it has no taskbar entry";

    // The two labels carry the same prompt, with Label2 two pixels further left and one higher
    // than Label1, which gives the text its raised look.
    struct Placed {
        const char* name;
        QRect pixels;
    };
    for (const Placed& p :
         {Placed{"Label1", {9, 9, 261, 29}}, Placed{"Label2", {7, 8, 261, 29}},
          Placed{"Way", {8, 40, 257, 19}}, Placed{"OKButton", {8, 72, 81, 25}},
          Placed{"CancelButton", {96, 72, 81, 25}}, Placed{"cmdBrowse", {184, 72, 81, 25}}}) {
        auto* widget = dialog.control<QWidget>(p.name);
        ASSERT_NE(widget, nullptr) << p.name;
        EXPECT_EQ(widget->geometry(), p.pixels) << p.name;
    }
    auto* dark = dialog.control<QLabel>("Label1");
    auto* light = dialog.control<QLabel>("Label2");
    const QString prompt =
        "Enter the WWW location (URL) or specify a local file youwould like to open.";
    EXPECT_EQ(dark->text(), prompt);
    EXPECT_EQ(light->text(), prompt);
    const QObjectList& stack = dialog.client()->children();
    // Qt paints sibling widgets in the order of the child list, so the earlier one lies
    // underneath.
    EXPECT_LT(stack.indexOf(light), stack.indexOf(dark)) << "the light copy is drawn beneath";
    EXPECT_TRUE(dialog.control<QPushButton>("OKButton")->isDefault());
    EXPECT_EQ(dialog.Way().maxLength(), 1000);
}

// The real movie control: what the movie window shows.
QString writeMovie(const QTemporaryDir& dir, const char* name, int red, int green, int blue) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The movie is one frame with nothing but a background, so the colour alone tells which file
    // was loaded.
    const auto bytes =
        swf::testing::MovieBuilder().background(red, green, blue).showFrame().build();
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
}

TEST_F(AppTest, AMissingFileShowsTheErrorBoxAndTheCorrectedEntryPlays) {
    QTemporaryDir dir;
    const QString good = writeMovie(dir, "good.swf", 0, 128, 255);
    // Only the path is made up here; no file is written, so loading it has to fail.
    const QString missing = dir.filePath("missing.swf");
    startWith("\"" + writeMovie(dir, "old.swf", 255, 0, 0) + "\"");
    Texts boxesWhileOpen;
    QString textAfterError;
    whenShown(people, [&](host::Form& f) {
        waitActive(f);
        auto& dialog = static_cast<dialogs::frmOpen&>(f);
        type(missing);
        key(Qt::Key_Return);
        // Copying the messages inside the script shows that the error came up while the dialog was
        // still open, not after it closed.
        for (const auto& box : people.messageBoxes) boxesWhileOpen.push_back(box.text);
        textAfterError = dialog.Way().text();
        EXPECT_TRUE(dialog.isLoaded());
        // The failed entry is still in the box, so it is selected and typed over; typing alone
        // would add to it.
        retype(dialog.Way(), good);
        key(Qt::Key_Return);
    });
    chooseMenu("Open");
    EXPECT_EQ(boxesWhileOpen, Texts{"File not found: '" + missing + "'"});
    EXPECT_EQ(textAfterError, missing);
    EXPECT_FALSE(host::isLoaded("frmOpen"));
    movie::Player& player = movie::player();
    EXPECT_EQ(player.Caption(), "good.swf");
    // The cast gives null for any other kind of control, so the check below also confirms that
    // this fixture uses a FlashControl and not a recording one.
    auto* control = qobject_cast<control::FlashControl*>(&player.Flash());
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->movie().has_value());
    // This is the colour of good.swf; old.swf would give (255, 0, 0), so a changed caption alone
    // would not pass.
    EXPECT_EQ(control->movie()->background, QColor(0, 128, 255));
    EXPECT_EQ(player.Height(), player.Flash().Height() + 405);
}

}  // namespace
}  // namespace dialogtest
