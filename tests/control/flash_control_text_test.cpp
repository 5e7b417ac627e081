// Selecting text in the movie window with real Qt mouse events: a double click selects the
// word under the pointer, a press soon after it (the triple click) the paragraph, Shift+click
// moves the selection's end; and a double click still presses the movie's buttons twice.

#include "as_compiler.h"
#include "control/flash_control.h"
#include "control_fixture.h"
#include "swf/player/movie_clip.h"
#include "swf/player/player.h"
#include "swf/player/text_field.h"
#include "swf/script/script_engine.h"
#include "timeline_tags.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>

namespace {

using control::DispId;
using control::FlashControl;
using namespace swf::testing;

constexpr int kPx = 20;

// A 200x100 stage: an input field at (10, 10), 150x80, holding two paragraphs; a 30x30
// button at (165, 60) whose presses count in `presses`.
Bytes textMovie() {
    MovieBuilder m;
    m.version(8).stage({0, 200 * kPx, 0, 100 * kPx}).frameRate(24).background(255, 255, 255);
    ButtonRecord r;
    r.states = 0x0f;
    r.characterId = 1;
    ButtonCondition press{0x04, 0, compileActions("_root.presses++;")};
    press.actions.push_back(0);
    Place p;
    p.depth = 1;
    p.characterId = 10;
    p.hasMatrix = true;
    p.matrix.translateX = 165 * kPx;
    p.matrix.translateY = 60 * kPx;
    addFrame(m, {rectShapeTag(1, 30 * kPx, 30 * kPx, Color{255, 0, 0}),
                 Tag{34, defineButton2(10, false, {r}, {press})}, placeTag(p),
                 actionTag(compileActions(R"(
        var presses = 0;
        createTextField("t", 5, 10, 10, 150, 80);
        t.type = "input";
        t.multiline = true;
        t.text = "hello world\rsecond line";
        stop();
    )"))});
    return m.build();
}

class FlashControlText : public control::testing::ControlTest {
  protected:
    void SetUp() override {
        control.resize(200, 100);
        control.show();
        control.put(DispId::Movie, write("text.swf", textMovie()));
        ASSERT_NE(control.player(), nullptr);
    }
    // A mouse event of the left button at a control pixel, at a time in milliseconds.
    void mouse(QEvent::Type type, QPoint at, quint64 time, Qt::KeyboardModifiers mods = {}) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, control.mapToGlobal(at), Qt::LeftButton, held, mods);
        e.setTimestamp(time);
        QApplication::sendEvent(&control, &e);
    }
    // Press, release, the double click and its release, as a window system sends them.
    void doubleClick(QPoint at, quint64 time) {
        mouse(QEvent::MouseButtonPress, at, time);
        mouse(QEvent::MouseButtonRelease, at, time + 10);
        mouse(QEvent::MouseButtonDblClick, at, time + 100);
        mouse(QEvent::MouseButtonRelease, at, time + 110);
    }
    swf::TextField& field() {
        swf::DisplayObject* o = control.player()->root().childByName("t", true);
        if (!o || !o->textField()) throw std::runtime_error("no field");
        return *o->textField();
    }
    std::pair<std::size_t, std::size_t> selection() {
        return {field().selectionBegin(), field().selectionEnd()};
    }
    double presses() {
        auto& engine = dynamic_cast<swf::script::ScriptEngine&>(control.player()->scriptRunner());
        swf::script::Vm& vm = engine.vm();
        auto* root = engine.clipFor(control.player()->root().instance());
        return vm.toNumber(vm.getMember(swf::script::Value::object(root), vm.intern("presses")));
    }
    FlashControl control;
};

using Selection = std::pair<std::size_t, std::size_t>;

TEST_F(FlashControlText, DoubleAndTripleClicksSelectTheWordAndTheParagraph) {
    const QPoint hello(13, 18), lineTwo(13, 85);
    const quint64 interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    doubleClick(hello, 1000);
    EXPECT_EQ(control.player()->textFocus(), control.player()->root().childByName("t", true));
    EXPECT_EQ(selection(), (Selection{0, 5}));
    // On the second paragraph, and a third press in time: the whole paragraph.
    doubleClick(lineTwo, 5000);
    EXPECT_EQ(selection(), (Selection{12, 18}));
    mouse(QEvent::MouseButtonPress, lineTwo, 5100 + interval / 2);
    mouse(QEvent::MouseButtonRelease, lineTwo, 5110 + interval / 2);
    EXPECT_EQ(selection(), (Selection{12, 23}));
    // Too late, or too far, the third press only puts the caret.
    doubleClick(hello, 9000);
    mouse(QEvent::MouseButtonPress, hello, 9100 + interval + 50);
    mouse(QEvent::MouseButtonRelease, hello, 9110 + interval + 50);
    EXPECT_EQ(field().selectionBegin(), field().selectionEnd());
    doubleClick(hello, 13000);
    mouse(QEvent::MouseButtonPress, lineTwo, 13110);
    EXPECT_EQ(field().selectionBegin(), field().selectionEnd());
}

TEST_F(FlashControlText, ShiftClickMovesTheSelectionsEnd) {
    const QPoint hello(13, 18), endOfLineOne(158, 18);
    doubleClick(hello, 1000);
    mouse(QEvent::MouseButtonPress, endOfLineOne, 3000, Qt::ShiftModifier);
    mouse(QEvent::MouseButtonRelease, endOfLineOne, 3010, Qt::ShiftModifier);
    EXPECT_EQ(selection(), (Selection{0, 11}));
    EXPECT_EQ(field().caret(), 11u);
    // Shift held on the first press into a field: nothing to extend, the caret goes there.
    mouse(QEvent::MouseButtonPress, {180, 10}, 5000);
    EXPECT_EQ(control.player()->textFocus(), nullptr);
    mouse(QEvent::MouseButtonPress, endOfLineOne, 7000, Qt::ShiftModifier);
    EXPECT_EQ(selection(), (Selection{11, 11}));
}

TEST_F(FlashControlText, ADoubleClickOnAButtonPressesItTwice) {
    doubleClick({180, 75}, 1000);
    EXPECT_EQ(presses(), 2);
    EXPECT_EQ(control.player()->textFocus(), nullptr);
}

}  // namespace
