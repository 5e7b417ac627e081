// A movie still arriving plays as far as its frames have come.

#include <gtest/gtest.h>

#include "player_fixture.h"

namespace swf::testing {
namespace {

// Feeds a movie to a player in pieces and checks that playback keeps to the frames that have
// arrived. Stream ties the two together: the player is made once the header is parsed, and after
// each piece it is told how many frames are loaded and whether more will come.
constexpr std::uint16_t kSquare = 1;

Bytes tenFrames() {
    MovieBuilder m;
    addFrame(m, {rectShapeTag(kSquare, 200, 200), placeTag(1, kSquare)});
    // Frame f puts the square at f * 10, so frame 10 is recognised by an offset of 100.
    for (int f = 2; f <= 10; ++f) addFrame(m, {moveTag(1, f * 10, 0)});
    return m.build();
}

struct Stream {
    std::shared_ptr<MovieStream> stream = std::make_shared<MovieStream>();
    std::unique_ptr<Player> player;

    void feed(std::span<const std::uint8_t> bytes, bool last) {
        stream->feed(bytes);
        // Finishing comes before the player is told about progress, so that the last piece reports
        // the stream as done.
        if (last) stream->finish();
        if (!player && stream->headerReady()) {
            // This pointer shares ownership of the stream while pointing at the movie inside it,
            // so the player keeps both alive.
            player =
                std::make_unique<Player>(std::shared_ptr<const Movie>(stream, &stream->movie()));
        }
        if (player)
            player->setFramesLoaded(static_cast<int>(stream->framesLoaded()), stream->done());
    }
};

TEST(Streaming, PlaysNoFurtherThanTheFramesLoadedAndLoopsOnlyWhenComplete) {
    const Bytes bytes = tenFrames();
    Stream s;
    // Bytes up to the middle of the movie: some frames are whole, the rest are not.
    const std::size_t half = bytes.size() / 2;
    s.feed(std::span(bytes).first(half), false);
    ASSERT_NE(s.player, nullptr);
    const int loaded = s.player->framesLoaded();
    ASSERT_GT(loaded, 0);
    ASSERT_LT(loaded, 10);
    EXPECT_TRUE(s.player->isLoading());
    EXPECT_EQ(s.player->frameCount(), 10);  // as the header declares
    EXPECT_EQ(s.player->currentFrame(), 1);
    // Thirty ticks are more than the ten frames of the movie, so running too far or looping too
    // early would show.
    for (int t = 0; t < 30; ++t) s.player->advance();
    EXPECT_EQ(s.player->currentFrame(), loaded);  // waits there, still playing
    EXPECT_TRUE(s.player->isPlaying());
    EXPECT_FALSE(s.player->isAnimating());
    s.player->gotoFrame(9);
    EXPECT_EQ(s.player->currentFrame(), loaded);

    s.feed(std::span(bytes).subspan(half), true);
    EXPECT_FALSE(s.player->isLoading());
    EXPECT_EQ(s.player->framesLoaded(), 10);
    playTo(*s.player, 10);
    EXPECT_EQ(s.player->displayList().at(1)->matrix.translateX, 100);
    s.player->advance();
    EXPECT_EQ(s.player->currentFrame(), 1);
}

TEST(Streaming, StartsWhenTheFirstFrameArrives) {
    const Bytes bytes = tenFrames();
    Stream s;
    // The header alone: no frame yet.
    s.feed(std::span(bytes).first(30), false);
    ASSERT_NE(s.player, nullptr);
    EXPECT_EQ(s.player->currentFrame(), 0);
    EXPECT_TRUE(s.player->displayList().empty());
    s.player->advance();
    EXPECT_EQ(s.player->currentFrame(), 0);
    s.feed(std::span(bytes).subspan(30), true);
    // The first frame appears as soon as it is reported loaded, with no further advance.
    EXPECT_EQ(s.player->currentFrame(), 1);
    ASSERT_NE(s.player->displayList().at(1), nullptr);
}

}  // namespace
}  // namespace swf::testing
