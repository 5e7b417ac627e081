#include "dialog_driver.h"

#include "movie/player.h"

#include "resources/cursors.h"
#include "resources/icons.h"

#include <QGroupBox>
#include <QLabel>

namespace dialogtest {
namespace {

using Texts = std::vector<QString>;
using apptest::RecordedAppTest;

enum class Close { ClickOk, Enter, TabToOkAndSpace };

struct CloseCase {
    const char* name;
    Close how;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

class SupportCloses : public RecordedAppTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(SupportCloses, AndTheMenuCommandReturns) {
    startWith("\"/m/intro.swf\"");
    journal().clear();
    bool stillOpenBefore = false;
    whenShown(people, [&](host::Form& f) {
        waitActive(f);
        // Nothing before the close does anything: Escape and clicks on the address labels.
        key(Qt::Key_Escape);
        for (const char* label : {"Label4", "Label7", "Label8", "Label9"})
            QTest::mouseClick(f.control<QLabel>(label), Qt::LeftButton);
        stillOpenBefore = f.isLoaded() && f.window()->isVisible();
        switch (GetParam().how) {
            case Close::ClickOk:
                click(f, "cmdOk");
                break;
            case Close::Enter:
                key(Qt::Key_Return);
                break;
            case Close::TabToOkAndSpace:
                key(Qt::Key_Tab);
                key(Qt::Key_Tab);
                key(Qt::Key_Space);
                break;
        }
    });
    chooseMenu("Support");
    EXPECT_EQ(people.modalWindows, Texts{"frmSupport"});
    EXPECT_TRUE(stillOpenBefore) << "Escape and the address labels leave the box open";
    EXPECT_FALSE(host::isLoaded("frmSupport"));
    EXPECT_TRUE(people.messageBoxes.empty());
    EXPECT_TRUE(people.helpRequests.empty());
    EXPECT_TRUE(journal().calls.empty());
    EXPECT_EQ(movie::player().Caption(), "intro.swf");
}

TEST_F(RecordedAppTest, AboutInTheMoviesContextMenuShowsTheSupportBox) {
    startWith("\"/m/intro.swf\"");
    journal().clear();
    whenShown(people, [&](host::Form& f) {
        waitActive(f);
        click(f, "cmdOk");
    });
    emit movie::flash().aboutRequested();
    EXPECT_EQ(people.modalWindows, Texts{"frmSupport"});
    EXPECT_FALSE(host::isLoaded("frmSupport"));
    EXPECT_TRUE(journal().calls.empty());
}

const CloseCase kCloseCases[] = {
    {"ClickOk", Close::ClickOk},
    {"Enter", Close::Enter},
    {"TabToOkAndSpace", Close::TabToOkAndSpace},
};

INSTANTIATE_TEST_SUITE_P(Ways, SupportCloses, ::testing::ValuesIn(kCloseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordedAppTest, SupportFocusGoesThroughThePicturesToOkLast) {
    startWith("");
    Texts order;
    whenShown(people, [&](host::Form& f) {
        waitActive(f);
        for (int i = 0; i < 4; ++i) {
            order.push_back(focused() ? focused()->objectName() : "(none)");
            key(Qt::Key_Tab);
        }
        click(f, "cmdOk");
    });
    chooseMenu("Support");
    EXPECT_EQ(order, (Texts{"Picture1", "Picture2", "cmdOk", "Picture1"}));
}

struct Engraved {
    const char* dark;
    const char* light;
    QString text;
    bool link;
};

TEST_F(RecordedAppTest, SupportShowsItsTextsEngravedAndTheAddressesAsLinks) {
    startWith("");
    auto& box = host::form<dialogs::frmSupport>();
    EXPECT_EQ(box.Caption(), "About 'Corvessa'");
    EXPECT_EQ(box.window()->size(), QSize(273, 133)) << "client 4095 x 1995 twips";
    EXPECT_EQ(box.window()->minimumSize(), box.window()->maximumSize());

    const Engraved texts[] = {
        {"Label1(0)", "Label1(1)", "Macromedia Flash Player", false},
        {"Label3(0)", "Label3(2)", "Quelmar movie engine, GPL-3.0-or-later", false},
        {"Label4", "Label7", QUELMAR_HOME_URL, true},
        {"Label5(0)", "Label5(1)", "Macromedia Shockwave 2.0", false},
        {"Label6(0)", "Label6(1)", "Registred OCX used.", false},
        {"Label8", "Label9", QUELMAR_DOCS_URL, true},
    };
    const QColor blue(0, 0, 255);
    auto* ok = box.control<QPushButton>("cmdOk");
    for (const Engraved& e : texts) {
        auto* dark = box.control<QLabel>(e.dark);
        auto* light = box.control<QLabel>(e.light);
        ASSERT_NE(dark, nullptr) << e.dark;
        ASSERT_NE(light, nullptr) << e.light;
        // An address too long for its room is shortened; its tool tip keeps it whole.
        EXPECT_EQ(e.link ? dark->toolTip() : dark->text(), e.text) << e.dark;
        EXPECT_EQ(light->text(), dark->text());
        EXPECT_EQ(light->pos(), dark->pos() - QPoint(1, 1)) << e.light << " sits 15 twips up-left";
        EXPECT_GE(dark->width(), dark->fontMetrics().horizontalAdvance(dark->text()))
            << e.dark << " sizes itself to its text";
        if (e.link) {
            EXPECT_FALSE(dark->geometry().intersects(ok->geometry())) << e.dark;
            EXPECT_LE(dark->geometry().right(), dark->parentWidget()->width()) << e.dark;
        }
        const QObjectList& stack = dark->parentWidget()->children();
        EXPECT_LT(stack.indexOf(light), stack.indexOf(dark)) << e.light << " is drawn beneath";
        EXPECT_EQ(dark->palette().color(QPalette::WindowText) == blue, e.link) << e.dark;
        for (QLabel* label : {dark, light}) {
            EXPECT_EQ(label->cursor().shape(), e.link ? Qt::BitmapCursor : Qt::ArrowCursor)
                << label->objectName().toStdString();
            if (e.link) {
                EXPECT_EQ(label->cursor().hotSpot(), QPoint(12, 4));
            }
        }
    }
    EXPECT_EQ(box.control<QLabel>("Label1(1)")->palette().color(QPalette::WindowText),
              QGuiApplication::palette().color(QPalette::HighlightedText));
}

TEST_F(RecordedAppTest, SupportShowsTheWindowIconsAboveAndBelowAnEtchedRule) {
    startWith("");
    auto& box = host::form<dialogs::frmSupport>();
    auto* frame1 = box.control<QGroupBox>("Frame1");
    ASSERT_NE(frame1, nullptr);
    EXPECT_EQ(frame1->geometry(), QRect(0, -4, 273, 137)) << "its top lies above the client area";
    EXPECT_TRUE(frame1->title().isEmpty());

    struct Picture {
        const char* name;
        QIcon icon;
        QPoint at;
    };
    for (const Picture& p : {Picture{"Picture1", resources::frameIcon(), {18, 17}},
                             Picture{"Picture2", resources::movieIcon(), {18, 81}}}) {
        auto* picture = box.control<QLabel>(p.name);
        ASSERT_NE(picture, nullptr) << p.name;
        EXPECT_EQ(picture->parentWidget(), frame1);
        EXPECT_EQ(picture->geometry(), QRect(p.at, QSize(32, 32))) << p.name;
        EXPECT_EQ(picture->pixmap().toImage(), resources::iconImage(p.icon).toImage()) << p.name;
    }
    const QImage own = resources::iconImage(box.window()->windowIcon()).toImage();
    EXPECT_NE(own, resources::iconImage(resources::frameIcon()).toImage());
    EXPECT_NE(own, resources::iconImage(resources::movieIcon()).toImage());

    // Dark grey over white, meeting without a gap: the etched look.
    auto* grey = box.control<QWidget>("Line1(2)");
    auto* white = box.control<QWidget>("Line1(3)");
    ASSERT_NE(grey, nullptr);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(grey->geometry(), QRect(0, 71, 272, 1));
    EXPECT_EQ(white->geometry(), QRect(1, 72, 271, 2));
    const QImage drawn = frame1->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(100, 71), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(drawn.pixelColor(100, 72), QColor(Qt::white));
    EXPECT_EQ(drawn.pixelColor(100, 73), QColor(Qt::white));
}

TEST(HandPointer, IsOurOwn32PixelHandWhoseFingertipIsTheHotSpot) {
    const QImage hand = resources::handCursorImage();
    EXPECT_EQ(hand.size(), QSize(32, 32));
    EXPECT_EQ(resources::kHandHotSpot, QPoint(12, 4));
    // The fingertip's outline covers the hot spot; nothing lies above or beside it.
    EXPECT_GT(qAlpha(hand.pixel(12, 4)), 128);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 32; ++x) EXPECT_EQ(qAlpha(hand.pixel(x, y)), 0) << x << "," << y;
    EXPECT_EQ(qAlpha(hand.pixel(3, 4)), 0);
    EXPECT_EQ(qAlpha(hand.pixel(28, 4)), 0);
    // A white hand inside a dark outline.
    EXPECT_EQ(hand.pixelColor(16, 20), QColor(Qt::white));
}

}  // namespace
}  // namespace dialogtest
