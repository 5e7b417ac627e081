// Movies loaded into clips and levels play their own timelines from their own dictionaries,
// whatever ids the first movie uses; unloading leaves an empty clip or removes the level.

#include <gtest/gtest.h>

#include "player_fixture.h"
#include "swf/player/movie_clip.h"

namespace swf::testing {
namespace {

constexpr std::uint16_t kShape = 1, kSprite = 10;

std::shared_ptr<const Movie> movieOf(const Bytes& bytes) {
    return std::make_shared<const Movie>(parseMovie(bytes));
}

// The first movie: a one-frame sprite named "holder" (id 10) holding shape 1.
Bytes hostMovie() {
    MovieBuilder m;
    Place p;
    p.depth = 5;
    p.characterId = kSprite;
    p.name = "holder";
    p.hasMatrix = true;
    p.matrix.translateX = 300;
    addFrame(m, {rectShapeTag(kShape, 200, 200), spriteTag(kSprite, {{placeTag(1, kShape)}}),
                 placeTag(p)});
    addFrame(m, {});
    return m.build();
}

// A movie to load, using the same ids for other things: shape 1 is wide, sprite 10 has three
// frames and walks; the main timeline has `frames` frames, moving depth 2 each frame.
Bytes guestMovie(int frames = 3) {
    MovieBuilder m;
    addFrame(m, {rectShapeTag(kShape, 800, 100),
                 spriteTag(kSprite, {{placeTag(1, kShape)}, {moveTag(1, 10, 0)}, {}}),
                 placeTag(1, kShape), placeTag(2, kSprite)});
    for (int i = 1; i < frames; ++i) addFrame(m, {moveTag(1, 100 * i, 0)});
    return m.build();
}

DisplayObject& holder(Player& player) {
    DisplayObject* o = player.root().childByName("holder", true);
    if (!o) throw std::runtime_error("no holder");
    return *o;
}

TEST(LoadedMovie, ReplacesAClipsContentWithItsOwnDictionaryAndTimeline) {
    auto player = playerFor(hostMovie());
    const auto guest = movieOf(guestMovie());
    DisplayObject& clip = holder(*player);
    const std::uint64_t id = clip.id;
    ASSERT_NE(player->loadMovie(clip, guest), nullptr);

    EXPECT_EQ(clip.id, id) << "the instance stays";
    EXPECT_EQ(clip.matrix.translateX, 300);
    EXPECT_EQ(clip.name, "holder");
    ASSERT_TRUE(clip.clip()->holdsLoadedMovie());
    EXPECT_EQ(&clip.clip()->movie(), guest.get());
    EXPECT_EQ(clip.frameCount(), 3);
    EXPECT_EQ(clip.currentFrame(), 1);
    ASSERT_EQ(clip.children()->size(), 2U);
    EXPECT_EQ(clip.children()->at(1)->definition, guest->dictionary.find(kShape));
    // The guest's sprite 10 plays its three frames, not the host's one-frame sprite 10.
    const DisplayObject* walker = clip.children()->at(2);
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->frameCount(), 3);
    EXPECT_EQ(walker->children()->at(1)->definition, guest->dictionary.find(kShape));

    player->advance();
    EXPECT_EQ(clip.currentFrame(), 2);
    EXPECT_EQ(clip.children()->at(1)->matrix.translateX, 100);
    EXPECT_EQ(walker->currentFrame(), 2);
    player->advance();
    player->advance();
    EXPECT_EQ(clip.currentFrame(), 1) << "a loaded movie loops";

    // The host's own sprite 10 still means the host's sprite.
    DisplayObject* again = player->root().attach(kSprite, "again", kScriptDepthOffset);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->frameCount(), 1);
    EXPECT_EQ(again->children()->at(1)->definition, player->movie().dictionary.find(kShape));
}

TEST(LoadedMovie, UnloadLeavesAnEmptyClipAndALoadedClipGoesWithItsParentFrame) {
    auto player = playerFor(hostMovie());
    DisplayObject& clip = holder(*player);
    player->loadMovie(clip, movieOf(guestMovie()));
    player->unloadMovie(clip);
    EXPECT_FALSE(clip.clip()->holdsLoadedMovie());
    EXPECT_TRUE(clip.children()->empty());
    EXPECT_EQ(clip.frameCount(), 1);
    player->advance();
    EXPECT_TRUE(clip.children()->empty()) << "the old timeline does not come back";

    // Loaded again, then removed by a script with its loaded content.
    DisplayObject* made = player->root().createEmptyClip("made", kScriptDepthOffset + 1);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(player->loadMovie(*made, movieOf(guestMovie())), nullptr);
    EXPECT_EQ(made->children()->size(), 2U);
    const InstanceHandle handle = made->handle();
    EXPECT_TRUE(player->root().remove(*made));
    EXPECT_EQ(player->find(handle), nullptr);
    for (int i = 0; i < 4; ++i) player->advance();  // nothing of the guest is stepped any more
}

TEST(LoadedMovie, LevelsAreMadePlayedAndRemoved) {
    auto player = playerFor(hostMovie());
    player->stop();
    const auto guest = movieOf(guestMovie());
    DisplayObject* level = player->loadLevel(3, guest);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(player->level(3), level);
    EXPECT_EQ(level->parent(), nullptr);
    EXPECT_EQ(level->depth, 3);
    EXPECT_EQ(level->currentFrame(), 1);
    EXPECT_TRUE(player->isAnimating()) << "the level plays though the first movie is stopped";
    player->advance();
    EXPECT_EQ(level->currentFrame(), 2);
    EXPECT_EQ(player->currentFrame(), 1);

    // Loading into the level again starts afresh in a new level object.
    DisplayObject* again = player->loadLevel(3, guest);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->currentFrame(), 1);
    player->unloadLevel(3);
    EXPECT_EQ(player->level(3), nullptr);
    EXPECT_EQ(player->loadLevel(kMaxLevel + 1, guest), nullptr);
    EXPECT_EQ(player->loadLevel(-1, guest), nullptr);

    // Level 0: the main timeline takes the new movie; the stage stays the first movie's: its
    // size, frame rate and background, whatever the new one says.
    const swf::Rect stage = player->stageRect();
    const double rate = player->frameRate();
    const Rgba background = player->backgroundColor();
    MovieBuilder other;
    other.stage({0, 9000, 0, 7000}).frameRate(rate * 2 + 1).background(1, 2, 3);
    addFrame(other, {rectShapeTag(kShape, 10, 10), placeTag(1, kShape)});
    ASSERT_NE(player->loadLevel(0, movieOf(other.build())), nullptr);
    EXPECT_EQ(player->stageRect(), stage);
    EXPECT_EQ(player->frameRate(), rate);
    EXPECT_EQ(player->backgroundColor(), background);
    ASSERT_NE(player->loadLevel(0, guest), nullptr);
    EXPECT_EQ(player->frameCount(), 3);
    EXPECT_EQ(player->displayList().at(1)->definition, guest->dictionary.find(kShape));
    EXPECT_EQ(player->root().childByName("holder", true), nullptr);
}

TEST(LoadedMovie, AMovieStillArrivingPlaysAsFarAsItHasCome) {
    auto player = playerFor(hostMovie());
    DisplayObject& clip = holder(*player);
    const auto guest = movieOf(guestMovie(3));
    player->loadMovie(clip, guest, 1);
    player->setLoadProgress(clip, 1, false, 40);
    EXPECT_EQ(clip.clip()->framesAvailable(), 1);
    EXPECT_EQ(clip.frameCount(), 3) << "the declared count while loading";
    EXPECT_EQ(clip.clip()->bytesLoaded(), 40);
    EXPECT_EQ(clip.clip()->bytesTotal(), static_cast<std::int64_t>(guest->header.declaredLength));
    player->advance();
    player->advance();
    EXPECT_EQ(clip.currentFrame(), 1) << "waits for the frames to come";
    player->setLoadProgress(clip, 2, false, 60);
    player->advance();
    EXPECT_EQ(clip.currentFrame(), 2);
    player->setLoadProgress(clip, 3, true, 0);
    EXPECT_EQ(clip.clip()->bytesLoaded(), clip.clip()->bytesTotal());
    player->advance();
    EXPECT_EQ(clip.currentFrame(), 3);
    player->advance();
    EXPECT_EQ(clip.currentFrame(), 1);
}

TEST(LoadedMovie, OnlyClipsOnStageTakeAMovie) {
    auto player = playerFor(hostMovie());
    const auto guest = movieOf(guestMovie());
    DisplayObject* shape = holder(*player).clip()->childAt(1);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(player->loadMovie(*shape, guest), nullptr);
    EXPECT_EQ(player->loadMovie(holder(*player), nullptr), nullptr);
}

}  // namespace
}  // namespace swf::testing
