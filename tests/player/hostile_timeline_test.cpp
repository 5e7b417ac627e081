// Timelines that once made one step cost minutes: instances made and torn down over and over
// by scripts, and long timelines that place something on every frame. The work of a step is
// bounded and a tick looks only at what changes; what the movie shows stays right.

#include <gtest/gtest.h>

#include <functional>

#include "hostile_timelines.h"
#include "player_fixture.h"

namespace swf::testing {
namespace {

// Counts the instances made and removed, and the scripts run.
class CountingRunner : public SimpleFrameScripts {
  public:
    std::size_t* made;
    std::size_t* removed;
    std::size_t* scripts;
    CountingRunner(std::size_t* m, std::size_t* r, std::size_t* s)
        : made(m), removed(r), scripts(s) {}
    void instanceCreated(DisplayObject&) override { ++*made; }
    void instanceRemoved(DisplayObject&) override { ++*removed; }
    void runFrameScript(MovieClip& clip, std::span<const std::uint8_t> actions) override {
        ++*scripts;
        SimpleFrameScripts::runFrameScript(clip, actions);
    }
};

struct Counted {
    std::size_t made = 0, removed = 0, scripts = 0;
    std::unique_ptr<Player> player;
    Counted(const Bytes& bytes, const PlayerLimits& limits) {
        player =
            std::make_unique<Player>(std::make_shared<const Movie>(parseMovie(bytes)), limits,
                                     std::make_unique<CountingRunner>(&made, &removed, &scripts));
    }
    std::size_t work(const PlayerLimits& limits) const {
        return made + removed + scripts * limits.scriptWork;
    }
    void reset() { made = removed = scripts = 0; }
};

std::size_t countTree(const DisplayList& list) {
    std::size_t n = list.size();
    for (const DisplayObject& o : list)
        if (o.children()) n += countTree(*o.children());
    return n;
}

TEST(HostileTimelines, InstanceChurnStaysWithinOneStepsWork) {
    struct Case {
        const char* name;
        Bytes movie;
        std::size_t instancesBefore;  // on stage after the first frame
        std::size_t instancesAfter;   // after the step: every script ended on nextFrame
    };
    PlayerLimits limits;
    limits.maxInstances = 20'000;
    limits.maxStepWork = 60'000;
    const std::vector<Case> cases = {
        // Frame 2 of the clip at depth 1 holds nothing.
        {"SelfPlacingTree", selfPlacingChurnMovie(), 20'000, 1},
        {"FlatRemovedAndPlacedAgain", flatChurnMovie(10'000, SecondFrame::RemovesAll), 10'000, 0},
        {"FlatMovedAndBack", flatChurnMovie(10'000, SecondFrame::MovesAll), 10'000, 10'000},
    };
    for (const Case& c : cases) {
        Counted counted(c.movie, limits);
        Player& player = *counted.player;
        EXPECT_EQ(countTree(player.displayList()), c.instancesBefore) << c.name;
        counted.reset();
        player.advance();
        // One step may go past its budget by what a script it started needs to finish: one
        // rebuild and teardown of the stage.
        EXPECT_LE(counted.work(limits), limits.maxStepWork + 2 * c.instancesBefore) << c.name;
        EXPECT_GT(player.warnings().scriptsCutOff + player.warnings().instancesOverBudget, 0u)
            << c.name;
        // A handful of scripts, not the thousands a step may otherwise run.
        EXPECT_LE(counted.scripts, 3u) << c.name;
        EXPECT_EQ(countTree(player.displayList()), c.instancesAfter) << c.name;
        EXPECT_EQ(player.currentFrame(), 2) << c.name;
        // The next step is as bounded, and the movie can still be sought and played.
        counted.reset();
        player.gotoFrame(1);
        EXPECT_LE(counted.work(limits), limits.maxStepWork + 2 * c.instancesBefore) << c.name;
    }
}

TEST(HostileTimelines, GoingBackAFrameCostsWhatChanges) {
    // 10,000 squares stay while frame 2's script goes back and forth: no instance is made or
    // removed however often it does, and the script runs until the step's work is spent.
    PlayerLimits limits;
    Counted counted(flatChurnMovie(10'000, SecondFrame::MovesOne), limits);
    Player& player = *counted.player;
    counted.reset();
    player.advance();
    EXPECT_EQ(counted.made, 0u);
    EXPECT_EQ(counted.removed, 0u);
    // Entering frame 2 looks at one depth, and so does each goto of each script.
    EXPECT_EQ(counted.scripts, (limits.maxStepWork - 1) / (limits.scriptWork + 2));
    EXPECT_EQ(player.displayList().size(), 10'000u);
    EXPECT_EQ(player.displayList().at(1)->matrix.translateX, 100) << "frame 2's move is shown";
    EXPECT_EQ(player.currentFrame(), 2);
}

TEST(HostileTimelines, ALongTimelinePlacingEveryFrameEndsWithEverything) {
    constexpr int kFrames = 20'000;
    PlayerLimits limits;
    Counted counted(placeEveryFrameMovie(kFrames), limits);
    Player& player = *counted.player;
    player.setLoop(false);
    playTo(player, kFrames);
    EXPECT_EQ(player.displayList().size(), std::size_t(kFrames));
    EXPECT_EQ(counted.made, std::size_t(kFrames) + 1) << "each square, and the main timeline";
    EXPECT_EQ(counted.removed, 0u);
    player.advance();  // the end: it stops there
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.isAnimating());
    player.gotoFrame(kFrames / 2);
    EXPECT_EQ(player.displayList().size(), std::size_t(kFrames / 2));
    EXPECT_EQ(counted.removed, std::size_t(kFrames / 2));
    player.gotoFrame(kFrames);
    EXPECT_EQ(player.displayList().size(), std::size_t(kFrames));
    const DisplayObject* last = player.displayList().at(kFrames);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->matrix.translateX, (kFrames % 500) * 20);
}

}  // namespace
}  // namespace swf::testing
