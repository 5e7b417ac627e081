// Seeking: every frame reached by going to it, from any other frame, shows exactly what playing
// to it shows, and keeps the instances that stay on stage.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "player_fixture.h"

namespace swf::testing {
namespace {

constexpr std::uint16_t kSquare = 1, kWide = 2, kTall = 3, kStaticSprite = 10;

// Places, moves, replaces and removes over twelve frames; each line is one frame.
Bytes handWrittenMovie() {
    MovieBuilder m;
    const std::vector<std::vector<Tag>> frames = {
        {rectShapeTag(kSquare, 200, 200), rectShapeTag(kWide, 400, 100),
         rectShapeTag(kTall, 100, 400), spriteTag(kStaticSprite, {{placeTag(1, kSquare)}}),
         placeTag(1, kSquare), placeTag(2, kWide, 100, 0)},
        {moveTag(1, 20, 0)},
        {placeTag(3, kTall), replaceTag(2, kTall)},
        {removeTag(1)},
        {placeTag(1, kWide, 50, 50), moveTag(2, 10, 10)},
        {},
        {removeTag(3), placeTag(3, kSquare)},  // same character, new instance
        {placeTag(5, kStaticSprite), moveTag(1, 60, 60)},
        {removeTag(2)},
        {placeTag(2, kSquare), moveTag(5, 5, 5)},
        {removeTag(5)},
        {moveTag(3, 70, 70), removeTag1(kWide, 1)},
    };
    for (const auto& frame : frames) addFrame(m, frame);
    return m.build();
}

// Three hundred frames of random changes over eight depths, the same every run.
Bytes generatedMovie() {
    MovieBuilder m;
    std::minstd_rand random(20261222);
    std::vector<Tag> first = {rectShapeTag(kSquare, 200, 200), rectShapeTag(kWide, 400, 100),
                              rectShapeTag(kTall, 100, 400)};
    std::set<std::uint16_t> occupied;
    for (int frame = 0; frame < 300; ++frame) {
        std::vector<Tag> tags = frame == 0 ? first : std::vector<Tag>{};
        const int changes = static_cast<int>(random() % 4);
        for (int c = 0; c < changes; ++c) {
            const auto depth = static_cast<std::uint16_t>(1 + random() % 8);
            const auto character = static_cast<std::uint16_t>(1 + random() % 3);
            const auto x = static_cast<std::int32_t>(random() % 1000);
            if (!occupied.contains(depth)) {
                tags.push_back(placeTag(depth, character, x, 0));
                occupied.insert(depth);
                continue;
            }
            switch (random() % 4) {
                case 0:
                    tags.push_back(removeTag(depth));
                    occupied.erase(depth);
                    break;
                case 1:
                    tags.push_back(replaceTag(depth, character));
                    break;
                default:
                    tags.push_back(moveTag(depth, x, x));
                    break;
            }
        }
        addFrame(m, tags);
    }
    return m.build();
}

struct SeekCase {
    const char* name;
    Bytes (*movie)();
    int fromStride;  // every how many frames a seek starts
};

void PrintTo(const SeekCase& c, std::ostream* out) {
    *out << c.name;
}

class SeekEqualsPlay : public ::testing::TestWithParam<SeekCase> {};

TEST_P(SeekEqualsPlay, EveryFrameFromEveryStart) {
    const Bytes bytes = GetParam().movie();
    auto played = playerFor(bytes);
    played->setLoop(false);
    const int frames = played->frameCount();
    std::vector<std::string> expected{""};
    for (int f = 1; f <= frames; ++f) {
        playTo(*played, f);
        expected.push_back(describe(played->displayList()));
    }

    auto seeker = playerFor(bytes);
    seeker->stop();
    for (int from = 1; from <= frames; from += GetParam().fromStride) {
        for (int to = 1; to <= frames; ++to) {
            seeker->gotoFrame(from);
            ASSERT_EQ(describe(seeker->displayList()), expected[from]) << "frame " << from;
            std::map<int, std::pair<std::uint32_t, std::uint64_t>> before;  // serial, id
            std::set<std::uint64_t> oldIds;
            for (const DisplayObject& o : seeker->displayList()) {
                before[o.depth] = {o.serial, o.id};
                oldIds.insert(o.id);
            }
            seeker->gotoFrame(to);
            ASSERT_EQ(seeker->currentFrame(), to);
            ASSERT_EQ(describe(seeker->displayList()), expected[to]) << from << " -> " << to;
            for (const DisplayObject& o : seeker->displayList()) {
                auto it = before.find(o.depth);
                if (it != before.end() && it->second.first == o.serial) {
                    EXPECT_EQ(o.id, it->second.second) << "kept at depth " << o.depth;
                } else {
                    EXPECT_FALSE(oldIds.contains(o.id)) << "new at depth " << o.depth;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Movies, SeekEqualsPlay,
                         ::testing::Values(SeekCase{"HandWritten", handWrittenMovie, 1},
                                           SeekCase{"Generated", generatedMovie, 13}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Seek, PlayingKeepsAnInstanceUntilItIsRemovedOrReplaced) {
    auto player = playerFor(handWrittenMovie());
    auto idAt = [&](int depth) {
        const DisplayObject* o = player->displayList().at(depth);
        return o ? o->id : 0;
    };
    const std::uint64_t first = idAt(1), second = idAt(2);
    player->advance();  // frame 2 moves depth 1
    EXPECT_EQ(idAt(1), first);
    EXPECT_EQ(player->displayList().at(1)->matrix.translateX, 20);
    player->advance();  // frame 3 replaces depth 2's character, keeping its position
    EXPECT_NE(idAt(2), second);
    EXPECT_EQ(player->displayList().at(2)->characterId, kTall);
    EXPECT_EQ(player->displayList().at(2)->matrix.translateX, 100);
}

TEST(Seek, LoopingBackKeepsWhatTheFirstFrameShares) {
    MovieBuilder m;
    addFrame(m, {rectShapeTag(kSquare, 200, 200), placeTag(1, kSquare), placeTag(2, kSquare)});
    addFrame(m, {moveTag(2, 40, 0)});
    addFrame(m, {removeTag(1), placeTag(1, kSquare)});
    auto player = playerFor(m.build());
    const std::uint64_t id1 = player->displayList().at(1)->id;
    const std::uint64_t id2 = player->displayList().at(2)->id;
    playTo(*player, 3);
    player->advance();
    ASSERT_EQ(player->currentFrame(), 1);
    EXPECT_EQ(player->displayList().at(2)->id, id2);  // placed once, only moved
    EXPECT_EQ(player->displayList().at(2)->matrix.translateX, 0);
    EXPECT_NE(player->displayList().at(1)->id, id1);  // removed and placed again
}

}  // namespace
}  // namespace swf::testing
