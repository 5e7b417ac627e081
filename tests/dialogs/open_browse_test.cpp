/*
 * Checks how a file picked through the Open dialog's Browse button reaches its text box, and what
 * happens to that name on a cancel or a new load. Most tests queue the answers of the file dialog
 * and a script for the modal window, then trigger the menu entry; the script runs while that call
 * is in progress and leaves its findings in locals that are checked afterwards. One test drives
 * the CommonDialog component directly, and another lets a real Qt file dialog open to see which
 * files the filter lets through.
 */
#include "dialog_driver.h"

#include "dialogs/common_dialog.h"
#include "host/qt_interaction.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

namespace dialogtest {
namespace {

using Texts = std::vector<QString>;
using apptest::RecordedAppTest;

const QString kTitle = "Select an SWF file";
const QString kFilter = "Sockwave Flash (*.SWF)|*.swf|All files (*.*)|*.*";

struct BrowseStep {
    // No value leaves the box untouched, which differs from an empty string: retype would clear
    // the box for that.
    std::optional<QString> typeFirst;  // typed over the box before pressing Browse
    QString answer;                    // what the person picks; "" cancels
};

struct BrowseCase {
    const char* name;
    std::vector<BrowseStep> steps;
    // Holds one entry per step, since the test compares it with the names collected from all
    // requests; "" means no file had been chosen before.
    Texts startNames;  // the name each file dialog starts from
    QString way;       // the text box afterwards
};

// GoogleTest finds this overload by argument lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const BrowseCase& c, std::ostream* os) {
    *os << c.name;
}

class Browse : public RecordedAppTest, public ::testing::WithParamInterface<BrowseCase> {};

TEST_P(Browse, CopiesAnyNameTheFileDialogHoldsIntoTheTextBox) {
    const BrowseCase& c = GetParam();
    startWith("");
    QString way;
    // The script is queued before the menu entry is triggered, because it runs inside that call.
    // Capturing locals by reference works since they outlive it.
    whenShown(people, [&](host::Form& f) {
        waitActive(f);
        auto& dialog = static_cast<dialogs::frmOpen&>(f);
        for (const BrowseStep& step : c.steps) {
            if (step.typeFirst) retype(dialog.Way(), *step.typeFirst);
            // The answer has to be waiting before the click, as the button handler asks for a file
            // during the click itself.
            people.fileAnswers.push_back(step.answer);
            click(f, "cmdBrowse");
        }
        // The text is copied out while the dialog is still loaded; the Cancel click below ends it.
        way = dialog.Way().text();
        EXPECT_TRUE(dialog.isLoaded()) << "browsing never closes the dialog";
        click(f, "CancelButton");
    });
    chooseMenu("Open");

    ASSERT_EQ(people.fileDialogs.size(), c.steps.size());
    Texts startNames;
    for (const auto& request : people.fileDialogs) {
        EXPECT_EQ(request.title, kTitle);
        EXPECT_EQ(request.filter, kFilter);
        startNames.push_back(request.fileName);
    }
    EXPECT_EQ(startNames, c.startNames);
    EXPECT_EQ(way, c.way);
    EXPECT_TRUE(journal().texts(2).empty()) << "browsing and Cancel leave the movie alone";
    EXPECT_TRUE(people.messageBoxes.empty());
}

// A cancel still copies the name the dialog holds, if there is one. In
// CancelledAfterEarlierChoiceCopiesItAgain the first Browse stores first.swf, "typed.swf" is typed
// over it, and the cancelled second Browse puts first.swf back. With no earlier choice the held
// name is empty and the typed text stays.
const BrowseCase kBrowseCases[] = {
    {"ChosenFile", {{std::nullopt, "/home/ann/intro.swf"}}, {""}, "/home/ann/intro.swf"},
    {"ChosenFileReplacesTypedText",
     {{"http://example.org/x.swf", "/home/ann/intro.swf"}},
     {""},
     "/home/ann/intro.swf"},
    {"CancelledWithoutEarlierChoiceKeepsTheText", {{"typed.swf", ""}}, {""}, "typed.swf"},
    {"CancelledAfterEarlierChoiceCopiesItAgain",
     {{std::nullopt, "/home/ann/first.swf"}, {"typed.swf", ""}},
     {"", "/home/ann/first.swf"},
     "/home/ann/first.swf"},
    {"SecondChoiceStartsFromTheFirst",
     {{std::nullopt, "/home/ann/first.swf"}, {std::nullopt, "/home/ann/second.swf"}},
     {"", "/home/ann/first.swf"},
     "/home/ann/second.swf"},
};

INSTANTIATE_TEST_SUITE_P(Choices, Browse, ::testing::ValuesIn(kBrowseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OpenDialogComponent, KeepsItsNameOnCancelAndRaisesCancelWhenAsked) {
    host::testing::ScriptedInteraction people;
    QObject owner;
    dialogs::CommonDialog dialog(&owner);
    dialog.DialogTitle = kTitle;
    dialog.Filter = kFilter;
    // Two answers serve the first two calls; the third call, with CancelError set, finds none left
    // and is expected to count as a cancel too.
    people.fileAnswers = {"/home/ann/a.swf", ""};
    dialog.ShowOpen();
    EXPECT_EQ(dialog.FileName, "/home/ann/a.swf");
    dialog.ShowOpen();  // cancelled
    EXPECT_EQ(dialog.FileName, "/home/ann/a.swf");
    ASSERT_EQ(people.fileDialogs.size(), 2u);
    EXPECT_EQ(people.fileDialogs[0].title, kTitle);
    EXPECT_EQ(people.fileDialogs[0].filter, kFilter);
    EXPECT_EQ(people.fileDialogs[1].fileName, "/home/ann/a.swf");

    // With this flag set a cancel no longer returns quietly but throws a host::RuntimeError with
    // number 32755, and the earlier file name must survive that as well.
    dialog.CancelError = true;
    try {
        dialog.ShowOpen();
        FAIL() << "a cancel with CancelError set raises";
    } catch (const host::RuntimeError& e) {
        EXPECT_EQ(e.number(), 32755);
    }
    EXPECT_EQ(dialog.FileName, "/home/ann/a.swf");
}

TEST_F(RecordedAppTest, ANewLoadOfTheDialogForgetsTheLastChoice) {
    startWith("");
    // The second Browse is cancelled on purpose: a name left over from the first opening would
    // then be copied into the box and show up in the checks.
    people.fileAnswers = {"/home/ann/first.swf", ""};
    whenShown(people, [&](host::Form& f) {
        click(f, "cmdBrowse");
        click(f, "CancelButton");
    });
    // The starting value tells a script that never ran apart from a box that was really empty.
    QString way = "unset";
    whenShown(people, [&](host::Form& f) {
        auto& dialog = static_cast<dialogs::frmOpen&>(f);
        EXPECT_EQ(dialog.Way().text(), "") << "the load handler empties the box";
        EXPECT_EQ(dialog.OpenFile, "");
        click(f, "cmdBrowse");
        way = dialog.Way().text();
        click(f, "CancelButton");
    });
    chooseMenu("Open");
    chooseMenu("Open");
    ASSERT_EQ(people.fileDialogs.size(), 2u);
    EXPECT_EQ(people.fileDialogs[1].fileName, "");
    EXPECT_EQ(way, "");
}

// The real file dialog, with everything else answered by script.
class RealFileDialog : public host::testing::ScriptedInteraction {
  public:
    // Records the request as the scripted version does, then hands it to the Qt implementation,
    // which shows a file dialog and blocks until it is closed.
    QString openFile(const host::FileOpenRequest& request) override {
        fileDialogs.push_back(request);
        return host::QtInteraction().openFile(request);
    }
};

class BrowseRealDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        host::testing::ensureQtApplication();
        app::registerForms();
    }
    void TearDown() override {
        QDir::setCurrent(previousDir_);
        host::resetRuntime();
        // Objects released with deleteLater are destroyed here, while the fixture's members still
        // exist, instead of waiting for an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Read when the fixture is constructed, before the test body changes the current folder, so
    // TearDown can go back to it.
    QString previousDir_ = QDir::currentPath();
    RealFileDialog people;
    control::testing::RecordingControls controls;
};

// The names the file dialog lists in its current folder, once it has read the folder.
Texts listedNames(QFileDialog& dialog, int expectedCount) {
    // This is the object name inside Qt's own file dialog widget; if no such view is found, the
    // list comes back empty.
    auto* view = dialog.findChild<QListView*>("listView");
    if (!view) return {};
    (void)QTest::qWaitFor(
        [&] { return view->model()->rowCount(view->rootIndex()) >= expectedCount; });
    Texts names;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        names.push_back(view->model()->index(row, 0, view->rootIndex()).data().toString());
    // The comparison is by character code, so capitals come first: "Mixed.Swf", "UPPER.SWF",
    // "lower.swf", the order the test expects.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(BrowseRealDialog, TheSwfFilterMatchesAnyCaseAndTheChosenFileFillsTheBox) {
    QTemporaryDir dir;
    for (const char* name : {"lower.swf", "UPPER.SWF", "Mixed.Swf", "notes.txt"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // With no earlier choice the file dialog opens in the current folder.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    host::setCommandLine("");
    app::start();

    Texts listed;
    QString shownTitle;
    QString way;
    whenShown(people, [&](host::Form& f) {
        // The click on Browse blocks in the file dialog's own event loop, so the steps for that
        // dialog are put on a timer beforehand and run from inside the loop.
        QTimer::singleShot(0, [&] {
            QFileDialog* fileDialog = nullptr;
            (void)QTest::qWaitFor([&] {
                // The dialog is created inside the blocked click and no pointer to it is at hand,
                // so it is looked for among the visible top-level windows.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                        fileDialog = d;
                return fileDialog != nullptr;
            });
            ASSERT_NE(fileDialog, nullptr);
            shownTitle = fileDialog->windowTitle();
            // Three of the four files match the filter; the count only says how long to wait, and
            // notes.txt would still show up in the list.
            listed = listedNames(*fileDialog, 3);
            auto* name = fileDialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            QTest::keyClicks(name, "Mixed.Swf");
            QTest::keyClick(name, Qt::Key_Return);
        });
        click(f, "cmdBrowse");
        way = static_cast<dialogs::frmOpen&>(f).Way().text();
        click(f, "CancelButton");
    });
    chooseMenu("Open");

    EXPECT_EQ(shownTitle, "Select an SWF file");
    EXPECT_EQ(listed, (Texts{"Mixed.Swf", "UPPER.SWF", "lower.swf"}));
    // Comparing QFileInfo objects asks whether both paths mean the same file, so a temporary
    // folder reached through a symbolic link does not fail the test.
    EXPECT_EQ(QFileInfo(way), QFileInfo(dir.filePath("Mixed.Swf")));
}

}  // namespace
}  // namespace dialogtest
