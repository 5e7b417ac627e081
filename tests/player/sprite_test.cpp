// Sprites run their own timelines while on stage; buttons show their up state.

#include <gtest/gtest.h>

#include "player_fixture.h"

namespace swf::testing {
namespace {

// Assembles movies from tags, plays them tick by tick, and checks which sprite frame each display
// object shows. Most movies share the same definitions, and the walker serves as a clock: the
// offset of its square tells which of its frames is up. A player shows frame 1 before any advance,
// so n advances give n + 1 states to reason about. Instance ids tell a sprite that survived a seek
// from one that was built anew.
constexpr std::uint16_t kSquare = 1, kWide = 2, kWalker = 10, kHolder = 11, kButton = 20;

// A four-frame sprite whose square walks 10 twips a frame.
Tag walker() {
    // The square is at (frame - 1) * 10 twips, so its position alone gives the sprite's frame.
    return spriteTag(
        kWalker,
        {{placeTag(1, kSquare)}, {moveTag(1, 10, 0)}, {moveTag(1, 20, 0)}, {moveTag(1, 30, 0)}});
}

std::vector<Tag> definitions() {
    return {rectShapeTag(kSquare, 200, 200), rectShapeTag(kWide, 400, 100), walker()};
}

// The walker placed at depth 1 on the first frame, then the given frames.
Bytes walkerMovie(const std::vector<std::vector<Tag>>& laterFrames) {
    MovieBuilder m;
    std::vector<Tag> first = definitions();
    // The placement goes after the definitions, so that the character it names is already known
    // when the frame runs.
    first.push_back(placeTag(1, kWalker));
    addFrame(m, first);
    for (const auto& frame : laterFrames) addFrame(m, frame);
    return m.build();
}

const DisplayObject& at(const Player& player, int depth) {
    const DisplayObject* o = player.displayList().at(depth);
    // Throwing makes a missing object fail the test with its depth named, instead of dereferencing
    // null.
    if (!o) throw std::runtime_error("nothing at depth " + std::to_string(depth));
    return *o;
}

TEST(Sprite, RunsOnItsOwnAndRestartsWhenPlacedAnew) {
    auto player = playerFor(
        walkerMovie({{moveTag(1, 500, 0)}, {}, {removeTag(1)}, {placeTag(1, kWalker)}, {}}));
    // Sprite frame per main frame (0: not on stage); it loops after its fourth frame.
    const int expected[] = {1, 2, 3, 0, 1, 2, 1, 2, 3, 0};
    // Frame 4 removes the sprite and frame 5 places a new one, which starts at 1. After six frames
    // the movie loops: tick 6 is main frame 1 again, and the walker shows 1 there, not 3.
    for (int tick = 0; tick < 10; ++tick) {
        const DisplayObject* sprite = player->displayList().at(1);
        if (expected[tick] == 0) {
            EXPECT_EQ(sprite, nullptr) << "tick " << tick;
        } else {
            ASSERT_NE(sprite, nullptr) << "tick " << tick;
            EXPECT_EQ(sprite->currentFrame(), expected[tick]) << "tick " << tick;
            const DisplayObject* square = sprite->children()->at(1);
            ASSERT_NE(square, nullptr);
            EXPECT_EQ(square->matrix.translateX, (expected[tick] - 1) * 10) << "tick " << tick;
        }
        player->advance();
    }
}

TEST(Sprite, KeepsPlayingWhileTheMovieIsStoppedAndKeepsItsFrameAcrossSeeks) {
    auto player = playerFor(walkerMovie({{moveTag(1, 500, 0)}, {placeTag(2, kWide)}}));
    // Only the main timeline stops: two advances leave it on frame 1 and take the sprite from 1 to
    // 3.
    player->stop();
    player->advance();
    player->advance();
    EXPECT_EQ(player->currentFrame(), 1);
    EXPECT_EQ(at(*player, 1).currentFrame(), 3);
    // Frame 1 places the walker and later frames only move it, so seeks in both directions must
    // keep this instance and change just its matrix.
    const std::uint64_t id = at(*player, 1).id;
    player->gotoFrame(3);
    EXPECT_EQ(at(*player, 1).id, id);
    EXPECT_EQ(at(*player, 1).currentFrame(), 3);  // the seek does not step the sprite
    EXPECT_EQ(at(*player, 1).matrix.translateX, 500);
    player->gotoFrame(1);
    EXPECT_EQ(at(*player, 1).id, id);
    EXPECT_EQ(at(*player, 1).matrix.translateX, 0);
    player->advance();
    EXPECT_EQ(at(*player, 1).currentFrame(), 4);
}

TEST(Sprite, NestedSpritesEachRunTheirTimeline) {
    MovieBuilder m;
    std::vector<Tag> first = definitions();
    first.push_back(spriteTag(kHolder, {{placeTag(1, kWalker)}, {placeTag(2, kSquare)}}));
    first.push_back(placeTag(1, kHolder));
    addFrame(m, first);
    auto player = playerFor(m.build());
    for (int tick = 0; tick < 5; ++tick) player->advance();
    const DisplayObject& holder = at(*player, 1);
    EXPECT_EQ(holder.currentFrame(), 2);  // 1,2,1,2,1,2
    const DisplayObject* inner = holder.children()->at(1);
    ASSERT_NE(inner, nullptr);
    // The walker was placed once, on the holder's first frame, and stayed: 1,2,3,4,1,2.
    EXPECT_EQ(inner->currentFrame(), 2);
    EXPECT_EQ(holder.children()->size(), 2u);
}

TEST(Sprite, ASpriteThatHoldsItselfStopsAtTheNestingBound) {
    constexpr std::uint16_t kSelf = 30;
    MovieBuilder m;
    // Each copy holds two more, so the levels have 1, 2, 4, 8 sprites and so on; thirteen levels
    // would need 8191, more than the 5000 allowed below.
    addFrame(m, {rectShapeTag(kSquare, 200, 200),
                 spriteTag(kSelf, {{placeTag(1, kSelf), placeTag(2, kSelf), placeTag(3, kSquare)}}),
                 placeTag(1, kSelf)});
    PlayerLimits limits;
    limits.maxInstances = 5000;
    Player player(std::make_shared<const Movie>(parseMovie(m.build())), limits);
    player.advance();
    int levels = 0;
    for (const DisplayList* list = &player.displayList(); list && !list->empty();
         list = list->at(1) ? list->at(1)->children() : nullptr) {
        ++levels;
    }
    EXPECT_GT(levels, 2);
    // The extra one is the main display list, which the loop counts as a level too.
    EXPECT_LE(levels, limits.maxNesting + 1);
    // Either limit may be the one that ends the growth, so the two warnings are added up.
    EXPECT_GT(player.warnings().clipsTooDeep + player.warnings().instancesOverLimit, 0u);
}

TEST(Button, ShowsItsUpState) {
    MovieBuilder m;
    std::vector<Tag> first = definitions();
    auto record = [](std::uint8_t states, std::uint16_t character, std::uint16_t depth) {
        ButtonRecordSpec r;
        r.states = states;
        r.characterId = character;
        r.depth = depth;
        return r;
    };
    // The states are bits, with 1 for up. The record at depth 2 has only 2 and 4 and must be
    // absent from the description below, while the walker, with 1 and 8, is shown.
    first.push_back(buttonTag(
        kButton, {record(1, kSquare, 1), record(2 | 4, kWide, 2), record(1 | 8, kWalker, 3)}));
    first.push_back(placeTag(4, kButton, 100, 100));
    addFrame(m, first);
    auto player = playerFor(m.build());
    const DisplayObject& button = at(*player, 4);
    ASSERT_TRUE(button.isButton());
    ASSERT_NE(button.children(), nullptr);
    EXPECT_EQ(describe(*button.children()),
              "d1 c1 #1 @0,0 s1 r0\n"
              "d3 c10 #3 @0,0 s1 r0 frame1\n"
              "  d1 c1 #1 @0,0 s1 r0\n");
    player->advance();  // a sprite in the up state plays
    EXPECT_EQ(button.children()->at(3)->currentFrame(), 2);
}

}  // namespace
}  // namespace swf::testing
