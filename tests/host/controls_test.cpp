/*
 * Builds a dialog from the runtime's label, text box, button, frame and line helpers, then drives
 * it with simulated keys. Design positions are in twips and the resulting widgets are measured in
 * pixels, at 15 twips to the pixel. The translation of file filters into Qt's form is checked
 * separately and needs no window.
 */
#include "host/controls.h"
#include "host/qt_interaction.h"
#include "runtime_fixture.h"

#include <QGroupBox>
#include <QTest>

namespace hosttest {
namespace {

// A dialog built from the runtime's controls, the way the program's dialogs are.
class EntryDialog : public host::Form {
  public:
    static inline const QString kClassName = "EntryDialog";
    EntryDialog() : host::Form(kClassName, Kind::Dialog) {}
    int okPresses = 0;

  protected:
    void design() override {
        setCaption("Open");
        setDesignClientSize(4095, 1560);
        setFixedDialogBorder();
        host::addLabel(client(), {"Label1", 140, 140, 3915, 435, "Enter the location."});
        host::addTextBox(client(), "Way", 120, 600, 3855, 285, 10);
        auto* ok = host::addButton(client(), "OKButton", 120, 1080, 1215, 375, "OK", true);
        host::addButton(client(), "CancelButton", 1440, 1080, 1215, 375, "Cancel");
        host::addFrame(client(), "Frame1", 0, -60, 4095, 2055);
        new host::LineControl(client(), "Line1", 0, 1065, 4080, 1065, 0x00808080);
        QObject::connect(ok, &QPushButton::clicked, this, host::guarded([this] { ++okPresses; }));
    }
};

class ControlsTest : public RuntimeTest {
  protected:
    // The base set-up goes first because it makes the Qt application; the dialog class is then
    // registered for each test, so that form<EntryDialog>() can find it.
    void SetUp() override {
        RuntimeTest::SetUp();
        host::registerForm<EntryDialog>();
    }
};

TEST_F(ControlsTest, ControlsArePlacedInTwipsAndEnterPressesTheDefaultButton) {
    EntryDialog& dialog = host::form<EntryDialog>();
    dialog.Show();
    // 4095 / 15 = 273 and 1560 / 15 = 104. The button follows the same rule: 120, 1080, 1215 and
    // 375 become 8, 72, 81 and 25.
    EXPECT_EQ(dialog.client()->size(), QSize(273, 104));
    EXPECT_EQ(dialog.control<QWidget>("OKButton")->geometry(), QRect(8, 72, 81, 25));
    EXPECT_EQ(dialog.control<QWidget>("Frame1")->y(), -4);
    auto* line = dialog.control<host::LineControl>("Line1");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->line(), QLine(0, 71, 272, 71));
    EXPECT_EQ(line->color(), QColor(0x80, 0x80, 0x80));

    auto* way = dialog.control<QLineEdit>("Way");
    way->setFocus();
    QTest::keyClicks(way, "/home/ann/movies/intro.swf");
    EXPECT_EQ(way->text(), "/home/ann/");  // at most 10 characters
    // Return is sent to the text box, not the button, so the press counted below has to come
    // through the dialog's default button.
    QTest::keyClick(way, Qt::Key_Return);
    EXPECT_EQ(dialog.okPresses, 1);
    QTest::keyClick(way, Qt::Key_Escape);
    EXPECT_TRUE(host::isLoaded("EntryDialog")) << "no cancel button: Escape does nothing";
}

TEST(QtFileFilter, RuntimeFiltersBecomeQtFilters) {
    // The first description already ends in a pattern in parentheses, which is where Qt reads it,
    // so it is kept and the part after the bar is dropped. "Movies" has none, so its patterns are
    // added with spaces in place of semicolons.
    EXPECT_EQ(host::qtFileFilter("Sockwave Flash (*.SWF)|*.swf|All files (*.*)|*.*"),
              "Sockwave Flash (*.SWF);;All files (*.*)");
    EXPECT_EQ(host::qtFileFilter("Movies|*.swf;*.spl"), "Movies (*.swf *.spl)");
    EXPECT_EQ(host::qtFileFilter(""), "");
}

}  // namespace
}  // namespace hosttest
