// Button actions played by the real script engine: each condition's actions run on its
// transition, in the button's parent timeline, in the order the pointer caused them; the
// actions of DefineButton run on release; a button that removes itself mid-click ends cleanly.

#include <gtest/gtest.h>

#include "avm1_assembler.h"
#include "clip_fixture.h"

namespace swf::testing {
namespace {

constexpr int kPx = 20;

// A 40x40 pixel box (id 1) as every state of a button (id 10) with these conditions, placed as
// "b" at (50, 50) in a sprite (id 20) named "holder".
std::vector<Tag> buttonInSprite(const std::vector<std::pair<std::uint16_t, std::string>>& actions,
                                bool menu = false) {
    std::vector<ButtonCondition> conditions;
    for (const auto& [bits, source] : actions) {
        ButtonCondition c;
        c.conditions = bits;
        c.actions = assemble(source);
        c.actions.push_back(0);
        conditions.push_back(c);
    }
    ButtonRecord r;
    r.states = 0x0f;
    r.characterId = 1;
    return {rectShapeTag(1, 40 * kPx, 40 * kPx, Color{200, 0, 0}),
            Tag{34, defineButton2(10, menu, {r}, conditions)},
            spriteTag(20, {{namedPlace(1, 10, "b", 50, 50), scriptTag("stop")}}),
            namedPlace(1, 20, "holder", 0, 0)};
}

std::string traceThis(const std::string& word) {
    return "push \"" + word + " \"\npush \"_name\"\ngetVariable\nadd2\ntrace";
}

TEST(ButtonActions, EachConditionRunsOnItsTransitionInTheParentTimeline) {
    ClipRig rig(clipMovie(6, {buttonInSprite({
                                 {0x001, traceThis("over")},
                                 {0x002, traceThis("out")},
                                 {0x004, traceThis("press")},
                                 {0x008 | 0x040, traceThis("up")},  // release, or outside
                                 {0x010, traceThis("dragOut")},
                                 {0x020, traceThis("dragOver")},
                             })}));
    Player& p = rig.player();
    p.pointerMove(60 * kPx, 60 * kPx);
    p.pointerDown();
    p.pointerMove(150 * kPx, 60 * kPx);
    p.pointerMove(60 * kPx, 60 * kPx);
    p.pointerUp();
    p.pointerDown();
    p.pointerMove(150 * kPx, 60 * kPx);
    p.pointerUp();
    EXPECT_EQ(rig.traced(),
              "over holder\npress holder\ndragOut holder\ndragOver holder\nup holder\n"
              "press holder\ndragOut holder\nup holder");
}

TEST(ButtonActions, DefineButtonActionsRunOnReleaseAndMoveThePlayhead) {
    ButtonRecord r;
    r.states = 0x0f;
    r.characterId = 1;
    Bytes actions = assemble("push \"clicked\"\ntrace\nplay");
    actions.push_back(0);
    ClipRig rig(
        clipMovie(6, {{rectShapeTag(1, 40 * kPx, 40 * kPx), Tag{7, defineButton(10, {r}, actions)},
                       namedPlace(1, 10, "b", 0, 0), scriptTag("stop")},
                      {scriptTag("push \"frame two\"\ntrace\nstop")}}));
    rig.advance(2);
    EXPECT_EQ(rig.player().currentFrame(), 1);
    rig.player().pointerMove(10 * kPx, 10 * kPx);
    rig.player().pointerDown();
    EXPECT_EQ(rig.traced(), "");
    rig.player().pointerUp();
    EXPECT_EQ(rig.traced(), "clicked");
    rig.advance(1);
    EXPECT_EQ(rig.traced(), "clicked\nframe two");
}

TEST(ButtonActions, AButtonThatRemovesItsClipMidClickEndsCleanly) {
    ClipRig rig(clipMovie(6, {buttonInSprite({
                                 {0x004, R"(
                                      push 10, 1, "_root.holder"
                                      getVariable
                                      push "swapDepths"
                                      callMethod
                                      pop
                                      push "_root.holder"
                                      removeSprite
                                      push "pressed"
                                      trace
                                  )"},
                                 {0x008 | 0x040, traceThis("never")},
                             })}));
    rig.player().pointerMove(60 * kPx, 60 * kPx);
    ASSERT_EQ(rig.player().pointerTarget()->name, "b");
    rig.player().pointerDown();
    rig.player().pointerMove(61 * kPx, 61 * kPx);
    rig.player().pointerUp();
    rig.advance(2);
    EXPECT_EQ(rig.traced(), "pressed");
    EXPECT_EQ(rig.player().displayList().at(1), nullptr);
    EXPECT_EQ(rig.player().pointerTarget(), nullptr);
}

}  // namespace
}  // namespace swf::testing
