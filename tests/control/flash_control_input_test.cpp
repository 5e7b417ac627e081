// Real Qt input through QTest to a real movie control: clicks and moves land on the stage
// through the view at every zoom and scale mode, the cursor is a hand over a button, the wheel
// reaches the movie, keys reach Key listeners with their classic codes, and Tab and Enter
// work the movie's focus instead of the window's.

#include "as_compiler.h"
#include "control/flash_control.h"
#include "control_fixture.h"
#include "swf/player/player.h"
#include "swf/script/script_engine.h"
#include "timeline_tags.h"

#include <QTest>

namespace {

using control::DispId;
using control::FlashControl;
using namespace swf::testing;

constexpr int kPx = 20;

// A 200x100 stage with a 40x40 button at (100, 40); its release adds "click" to the log. The
// script adds what Key and Mouse listeners hear.
Bytes inputMovie() {
    MovieBuilder m;
    m.version(8).stage({0, 200 * kPx, 0, 100 * kPx}).frameRate(24).background(0, 0, 255);
    ButtonRecord r;
    r.states = 0x0f;
    r.characterId = 1;
    ButtonCondition release;
    release.actions = compileActions("_root.log += 'click ';");
    release.actions.push_back(0);
    Place p;
    p.depth = 1;
    p.characterId = 10;
    p.name = "b";
    p.hasMatrix = true;
    p.matrix.translateX = 100 * kPx;
    p.matrix.translateY = 40 * kPx;
    addFrame(m, {rectShapeTag(1, 40 * kPx, 40 * kPx, Color{255, 0, 0}),
                 Tag{34, defineButton2(10, false, {r}, {release})}, placeTag(p),
                 actionTag(compileActions(
                     "var log = ''; var keys = {};"
                     "keys.onKeyDown = function() { log += 'down' + Key.getCode() + ' '; };"
                     "keys.onKeyUp = function() { log += 'up' + Key.getCode() + ' '; };"
                     "Key.addListener(keys);"
                     "var mouse = {};"
                     "mouse.onMouseWheel = function(d) { log += 'wheel' + d + ' '; };"
                     "Mouse.addListener(mouse);"
                     "stop();"))});
    return m.build();
}

class FlashControlInput : public control::testing::ControlTest {
  protected:
    std::string log(FlashControl& control) {
        auto& engine = dynamic_cast<swf::script::ScriptEngine&>(control.player()->scriptRunner());
        swf::script::Vm& vm = engine.vm();
        auto* root = engine.clipFor(control.player()->root().instance());
        return vm.toStdString(vm.getMember(swf::script::Value::object(root), vm.intern("log")));
    }
    void open(FlashControl& control, QSize size) {
        control.resize(size);
        control.show();
        control.put(DispId::Movie, write("input.swf", inputMovie()));
        ASSERT_NE(control.player(), nullptr);
    }
};

TEST_F(FlashControlInput, ClicksLandOnTheStageThroughEveryView) {
    struct Case {
        const char* name;
        QSize size;
        int scaleMode;
        int zoom;
        QPoint onButton, offButton;  // control pixels
    };
    const std::vector<Case> cases = {
        {"one to one", {200, 100}, 0, 100, {120, 60}, {90, 60}},
        {"shown twice as large", {400, 200}, 0, 100, {240, 120}, {190, 120}},
        {"show all, centred in a tall control", {200, 300}, 0, 100, {120, 160}, {120, 120}},
        {"exact fit stretches", {400, 100}, 2, 100, {240, 60}, {190, 60}},
        {"no scale centres", {400, 300}, 3, 100, {220, 160}, {195, 160}},
        {"zoomed in about the centre", {200, 100}, 0, 50, {130, 70}, {95, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlashControl control;
        control.put(DispId::ScaleMode, c.scaleMode);
        if (c.zoom != 100) control.call(DispId::Zoom, {std::int32_t(c.zoom)});
        open(control, c.size);
        QTest::mouseMove(&control, c.offButton);
        EXPECT_EQ(control.cursor().shape(), Qt::ArrowCursor);
        QTest::mouseClick(&control, Qt::LeftButton, {}, c.offButton);
        EXPECT_EQ(log(control), "");
        QTest::mouseMove(&control, c.onButton);
        EXPECT_EQ(control.cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(&control, Qt::LeftButton, {}, c.onButton);
        EXPECT_EQ(log(control), "click ");
        // The right button is the context menu's, not the movie's.
        QTest::mouseClick(&control, Qt::RightButton, {}, c.onButton);
        EXPECT_EQ(log(control), "click ");
    }
}

TEST_F(FlashControlInput, KeysAndTheWheelReachTheMovie) {
    FlashControl control;
    open(control, {200, 100});
    control.setFocus();
    QTest::keyClick(&control, Qt::Key_A);
    QTest::keyClick(&control, Qt::Key_Left);
    QTest::keyClick(&control, Qt::Key_5, Qt::KeypadModifier);
    QTest::keyClick(&control, Qt::Key_F3);
    QWheelEvent wheel(QPointF(10, 10), control.mapToGlobal(QPointF(10, 10)), {}, {0, 240},
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&control, &wheel);
    // Two notches, three lines each.
    EXPECT_EQ(log(control), "down65 up65 down37 up37 down101 up101 down114 up114 wheel6 ");
}

TEST_F(FlashControlInput, TabAndEnterWorkTheMoviesFocus) {
    FlashControl control;
    open(control, {200, 100});
    control.setFocus();
    QTest::keyClick(&control, Qt::Key_Tab);
    ASSERT_NE(control.player()->focus(), nullptr);
    EXPECT_EQ(control.player()->focus()->name, "b");
    // The yellow rectangle is drawn around the button.
    QApplication::processEvents();
    const QImage shown = control.grab().toImage();
    EXPECT_EQ(shown.pixelColor(101, 60), QColor(255, 255, 0));
    EXPECT_EQ(shown.pixelColor(120, 60), QColor(255, 0, 0));
    QTest::keyClick(&control, Qt::Key_Return);
    EXPECT_EQ(log(control), "down9 up9 down13 click up13 ");
    // A click takes the rectangle away.
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(control.grab().toImage().pixelColor(101, 60), QColor(255, 0, 0));
}

}  // namespace
