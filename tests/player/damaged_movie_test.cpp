// Damaged movies: whatever the reader makes of a mangled file, the player steps and seeks
// through it without failing, and what it shows stays consistent.

#include <gtest/gtest.h>

#include <random>

#include "player_fixture.h"

namespace swf::testing {
namespace {

// Sprites inside sprites, a button, labels and scripts that jump: the parts a mangled byte
// can turn into something else.
Bytes richMovie() {
    MovieBuilder m;
    addFrame(m, {rectShapeTag(1, 200, 200), rectShapeTag(2, 400, 100),
                 spriteTag(10, {{placeTag(1, 1)}, {moveTag(1, 10, 0)}, {removeTag(1)}}),
                 spriteTag(11, {{placeTag(1, 10), placeTag(2, 2)}, {actionTag({0x07})}}),
                 buttonTag(20, {{1, 1, 1, {}}, {1, 10, 2, {}}}), placeTag(1, 11), placeTag(2, 20),
                 labelTag("top")});
    addFrame(m, {moveTag(1, 100, 100), placeTag(3, 10)});
    addFrame(m, {replaceTag(3, 2), actionTag({0x81, 0x02, 0x00, 0x00, 0x00})});
    addFrame(m, {removeTag(2), actionTag({0x8c, 0x04, 0x00, 't', 'o', 'p', 0x00})});
    return m.build();
}

void expectConsistent(const DisplayList& list, int level = 0) {
    ASSERT_LT(level, 64);
    for (const DisplayObject& o : list) {
        ASSERT_NE(o.definition, nullptr);
        EXPECT_EQ(definitionId(*o.definition), o.characterId);
        ASSERT_GE(o.currentFrame(), 0);
        ASSERT_LE(o.currentFrame(), o.frameCount());
        if (const DisplayList* children = o.children()) expectConsistent(*children, level + 1);
    }
}

TEST(DamagedMovie, MangledBytesPlayAndSeekSafely) {
    const Bytes original = richMovie();
    std::minstd_rand random(7);
    int played = 0;
    for (int round = 0; round < 2000; ++round) {
        Bytes bytes = original;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i) {
            // Past the signature, so that most files still read.
            const std::size_t at = 8 + random() % (bytes.size() - 8);
            bytes[at] = static_cast<std::uint8_t>(random());
        }
        if (round % 5 == 0) bytes.resize(8 + random() % (bytes.size() - 8));
        std::shared_ptr<const Movie> movie;
        try {
            movie = std::make_shared<const Movie>(parseMovie(bytes));
        } catch (const FormatError&) {
            continue;
        }
        Player player(movie);
        ++played;
        for (int step = 0; step < 40; ++step) {
            switch (random() % 6) {
                case 0:
                    player.gotoFrame(static_cast<int>(random() % 8));
                    break;
                case 1:
                    player.prevFrame();
                    break;
                case 2:
                    player.setLoop(random() % 2 == 0);
                    player.play();
                    break;
                default:
                    player.advance();
                    break;
            }
            ASSERT_GE(player.currentFrame(), 0);
            ASSERT_LE(player.currentFrame(), player.frameCount());
            expectConsistent(player.displayList());
        }
    }
    EXPECT_GT(played, 1000);  // the mangling left most files readable
}

}  // namespace
}  // namespace swf::testing
