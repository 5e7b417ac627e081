// Stepping the main timeline: loop or stop at the end, frame scripts that stop, start and move
// the playhead, labels, the step commands, and whether a tick would change anything.

#include <gtest/gtest.h>

#include "player_fixture.h"

namespace swf::testing {
namespace {

constexpr std::uint16_t kSquare = 1;

// A movie of `frames` frames in which a square moves 10 twips each frame; `scripts` puts
// action bytes into chosen frames (from 1).
Bytes movingSquare(int frames, const std::map<int, Bytes>& scripts = {},
                   const std::map<int, std::string>& labels = {}) {
    MovieBuilder m;
    for (int f = 1; f <= frames; ++f) {
        std::vector<Tag> tags;
        if (f == 1) {
            tags = {rectShapeTag(kSquare, 200, 200), placeTag(1, kSquare)};
        } else {
            tags = {moveTag(1, (f - 1) * 10, 0)};
        }
        if (auto it = labels.find(f); it != labels.end()) tags.push_back(labelTag(it->second));
        if (auto it = scripts.find(f); it != scripts.end()) tags.push_back(actionTag(it->second));
        addFrame(m, tags);
    }
    return m.build();
}

std::vector<int> framesOverTicks(Player& player, int ticks) {
    std::vector<int> seen{player.currentFrame()};
    for (int t = 0; t < ticks; ++t) {
        player.advance();
        seen.push_back(player.currentFrame());
    }
    return seen;
}

TEST(Playback, LoopsOrStopsAtTheEnd) {
    auto player = playerFor(movingSquare(3));
    EXPECT_EQ(player->frameCount(), 3);
    EXPECT_EQ(framesOverTicks(*player, 5), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(player->displayList().at(1)->matrix.translateX, 20);

    player->setLoop(false);
    player->advance();
    EXPECT_EQ(player->currentFrame(), 3);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->isAnimating());
    player->play();  // playing again at the end without looping stops again
    EXPECT_TRUE(player->isAnimating());
    player->advance();
    EXPECT_EQ(player->currentFrame(), 3);
    EXPECT_FALSE(player->isPlaying());
}

// Action bytes: 0x06 play, 0x07 stop, 0x04 next frame, 0x05 previous frame, 0x81 go to a
// frame (from 0), 0x8c go to a label.
struct ScriptCase {
    const char* name;
    std::map<int, Bytes> scripts;
    std::map<int, std::string> labels;
    std::vector<int> frames;  // the frame shown at the start and after each of 6 ticks
    bool playingAtEnd;
};

void PrintTo(const ScriptCase& c, std::ostream* out) {
    *out << c.name;
}

class FrameScripts : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(FrameScripts, MoveThePlayhead) {
    const ScriptCase& c = GetParam();
    auto player = playerFor(movingSquare(5, c.scripts, c.labels));
    EXPECT_EQ(framesOverTicks(*player, 6), c.frames);
    EXPECT_EQ(player->isPlaying(), c.playingAtEnd);
    // Whatever brought the playhead there, the display list is that frame's.
    EXPECT_EQ(player->displayList().at(1)->matrix.translateX, (c.frames.back() - 1) * 10);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, FrameScripts,
    ::testing::Values(
        ScriptCase{"StopOnAFrame", {{3, {0x07}}}, {}, {1, 2, 3, 3, 3, 3, 3}, false},
        ScriptCase{"StopOnTheFirstFrame", {{1, {0x07}}}, {}, {1, 1, 1, 1, 1, 1, 1}, false},
        ScriptCase{"StopThenPlayInOneScript", {{2, {0x07, 0x06}}}, {}, {1, 2, 3, 4, 5, 1, 2}, true},
        ScriptCase{"GotoFrameKeepsPlaying",
                   {{2, {0x81, 0x02, 0x00, 0x03, 0x00}}},
                   {},
                   {1, 4, 5, 1, 4, 5, 1},
                   true},
        ScriptCase{"GotoAndStop",
                   {{2, {0x81, 0x02, 0x00, 0x04, 0x00, 0x07}}},
                   {},
                   {1, 5, 5, 5, 5, 5, 5},
                   false},
        ScriptCase{"NextFrameHalts", {{2, {0x04}}}, {}, {1, 3, 3, 3, 3, 3, 3}, false},
        ScriptCase{"PrevFrameHalts", {{3, {0x05}}}, {}, {1, 2, 2, 2, 2, 2, 2}, false},
        ScriptCase{"GotoLabelIgnoresCase",
                   {{2, {0x8c, 0x04, 0x00, 'E', 'N', 'D', 0x00}}},
                   {{5, "end"}},
                   {1, 5, 1, 5, 1, 5, 1},
                   true},
        ScriptCase{"UnknownLabelStays",
                   {{2, {0x8c, 0x02, 0x00, 'x', 0x00}}},
                   {},
                   {1, 2, 3, 4, 5, 1, 2},
                   true},
        ScriptCase{"StopAfterABranchIsNotTaken",
                   {{2, {0x99, 0x02, 0x00, 0x00, 0x00, 0x07}}},
                   {},
                   {1, 2, 3, 4, 5, 1, 2},
                   true},
        ScriptCase{
            "TruncatedActionIsIgnored", {{2, {0x81, 0x05}}}, {}, {1, 2, 3, 4, 5, 1, 2}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Playback, FramesThatJumpToEachOtherForEverEndTheTick) {
    auto player = playerFor(movingSquare(
        5, {{2, {0x81, 0x02, 0x00, 0x03, 0x00}}, {4, {0x81, 0x02, 0x00, 0x01, 0x00}}}));
    player->advance();
    const int frame = player->currentFrame();
    EXPECT_TRUE(frame == 2 || frame == 4) << frame;
    EXPECT_GT(player->warnings().scriptsCutOff, 0u);
    EXPECT_EQ(player->displayList().at(1)->matrix.translateX, (frame - 1) * 10);
}

TEST(Playback, StepCommandsHaltAndDoNotWrap) {
    auto player = playerFor(movingSquare(3));
    player->nextFrame();
    EXPECT_EQ(player->currentFrame(), 2);
    EXPECT_FALSE(player->isPlaying());
    player->nextFrame();
    player->nextFrame();
    EXPECT_EQ(player->currentFrame(), 3);
    player->prevFrame();
    EXPECT_EQ(player->currentFrame(), 2);
    player->prevFrame();
    player->prevFrame();
    EXPECT_EQ(player->currentFrame(), 1);
    EXPECT_EQ(player->displayList().at(1)->matrix.translateX, 0);
    player->gotoFrame(99);  // clamped to the last frame
    EXPECT_EQ(player->currentFrame(), 3);
    EXPECT_TRUE(player->gotoLabel("nothing") == false);
}

TEST(Playback, VersionAndAnimationTellWhenNothingChanges) {
    auto still = playerFor(movingSquare(1));
    const std::uint64_t v = still->version();
    EXPECT_FALSE(still->isAnimating());
    still->advance();
    EXPECT_EQ(still->version(), v);

    auto moving = playerFor(movingSquare(3));
    EXPECT_TRUE(moving->isAnimating());
    const std::uint64_t before = moving->version();
    moving->advance();
    EXPECT_GT(moving->version(), before);
    moving->stop();
    EXPECT_FALSE(moving->isAnimating());
    const std::uint64_t stopped = moving->version();
    moving->advance();
    EXPECT_EQ(moving->version(), stopped);
}

TEST(Playback, AStoppedMovieAnimatesWhileASpriteOnStagePlays) {
    MovieBuilder m;
    addFrame(m, {rectShapeTag(kSquare, 200, 200),
                 spriteTag(10, {{placeTag(1, kSquare)}, {moveTag(1, 5, 5)}}), placeTag(1, 10),
                 actionTag({0x07})});
    auto player = playerFor(m.build());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(player->isAnimating());
    const std::uint64_t before = player->version();
    player->advance();
    EXPECT_GT(player->version(), before);
}

}  // namespace
}  // namespace swf::testing

namespace swf::testing {
namespace {

// Stands in for an interpreter: notes which script ran, by its first byte.
class RecordingRunner : public ScriptRunner {
  public:
    std::vector<int>* log;
    explicit RecordingRunner(std::vector<int>* l) : log(l) {}
    void runFrameScript(MovieClip&, std::span<const std::uint8_t> actions) override {
        log->push_back(actions.empty() ? -1 : actions[0]);
    }
};

TEST(Playback, AReplacementRunnerGetsEachFrameScriptParentFirst) {
    MovieBuilder m;
    addFrame(m, {rectShapeTag(kSquare, 200, 200),
                 spriteTag(10, {{actionTag({0x0b})}, {actionTag({0x0d})}}), actionTag({0x0a})});
    addFrame(m, {placeTag(1, 10), actionTag({0x0c})});
    std::vector<int> log;
    auto player = std::make_unique<Player>(std::make_shared<const Movie>(parseMovie(m.build())),
                                           PlayerLimits{}, std::make_unique<RecordingRunner>(&log));
    player->advance();  // frame 2 places the sprite: the movie's script, then the sprite's
    player->advance();  // back to frame 1, without the sprite
    player->gotoFrame(2);
    player->stop();
    player->advance();  // only the sprite moves on
    EXPECT_EQ(log, (std::vector<int>{0x0a, 0x0c, 0x0b, 0x0a, 0x0c, 0x0b, 0x0d}));
    // A runner set later takes over from the next script on.
    std::vector<int> later;
    player->setScriptRunner(std::make_unique<RecordingRunner>(&later));
    player->advance();
    EXPECT_EQ(later, (std::vector<int>{0x0b}));
}

}  // namespace
}  // namespace swf::testing
