// The display list as scripts see it: handles that outlive nothing, instances that scripts
// make, move and remove, and the line between what the timeline and what a script owns.

#include <gtest/gtest.h>

#include <cmath>

#include "player_fixture.h"

namespace swf::testing {
namespace {

constexpr std::uint16_t kSquare = 1, kClip = 10;
constexpr int kScriptDepth = kScriptDepthOffset;

std::unique_ptr<Player> playerOf(MovieBuilder& m) {
    return playerFor(m.build());
}

// Three frames: a square at depth 1 moves on frame 2 and leaves on frame 3, where a clip
// comes to depth 2. The clip (two frames) is exported as "Ball".
MovieBuilder threeFrames() {
    MovieBuilder m;
    addFrame(m, {rectShapeTag(kSquare, 200, 200), spriteTag(kClip, {{placeTag(1, kSquare)}, {}}),
                 Tag{kExportAssets, assetList({{kClip, "Ball"}})}, placeTag(1, kSquare)});
    addFrame(m, {moveTag(1, 100, 0)});
    addFrame(m, {removeTag(1), placeTag(2, kClip)});
    return m;
}

// The timeline's part of a list: the lines of depths below the script depths.
std::string timelinePart(const DisplayList& list) {
    std::string out;
    for (const DisplayObject& o : list) {
        if (o.depth >= kScriptDepth) continue;
        out += "d" + std::to_string(o.depth) + " c" + std::to_string(o.characterId) + " #" +
               std::to_string(o.serial) + " @" + std::to_string(o.matrix.translateX) + "\n";
    }
    return out;
}

TEST(Handles, ARemovedInstanceAnswersAsRemovedEvenWhenItsSlotIsReused) {
    MovieBuilder m = threeFrames();
    auto player = playerOf(m);
    DisplayObject* square = player->root().childAt(1);
    ASSERT_NE(square, nullptr);
    const InstanceHandle handle = square->handle();
    EXPECT_EQ(player->find(handle), square);
    player->advance();
    EXPECT_EQ(player->find(handle), square) << "a move keeps the instance";
    player->advance();  // frame 3 removes the square and places the clip
    EXPECT_EQ(player->find(handle), nullptr);
    // New instances take freed slots; the old handle still finds nothing.
    for (int i = 0; i < 4; ++i) player->root().createEmptyClip("e", kScriptDepth + i);
    EXPECT_EQ(player->find(handle), nullptr);
    EXPECT_EQ(player->find(InstanceHandle{}), nullptr);
    const DisplayObject* clip = player->root().childAt(2);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(player->find(clip->handle()), clip);
    EXPECT_EQ(clip->parent(), &player->root().instance());
    EXPECT_EQ(player->root().instance().parent(), nullptr);
    EXPECT_EQ(player->level(0), &player->root().instance());
    EXPECT_EQ(player->level(1), nullptr);
}

TEST(ScriptInstances, SurviveLoopsAndSeeksWhileTheTimelineIsRebuiltAsFromTheStart) {
    MovieBuilder m = threeFrames();
    auto player = playerOf(m);
    auto fresh = playerOf(m);
    MovieClip& root = player->root();
    DisplayObject* made = root.attach(kClip, "made", kScriptDepth);
    DisplayObject* empty = root.createEmptyClip("empty", kScriptDepth + 5);
    ASSERT_TRUE(made && empty);
    const InstanceHandle madeHandle = made->handle(), emptyHandle = empty->handle();
    EXPECT_FALSE(made->placedByTimeline());
    EXPECT_EQ(made->kind(), InstanceKind::Clip);
    EXPECT_EQ(empty->currentFrame(), 1);
    EXPECT_EQ(empty->frameCount(), 1);

    // Every frame from every other, in both directions, then a loop: the timeline's part is
    // what a fresh player shows at that frame, and the script's instances stay the same.
    for (int from = 1; from <= 3; ++from) {
        for (int to = 1; to <= 3; ++to) {
            player->gotoFrame(from);
            player->gotoFrame(to);
            fresh->gotoFrame(to);
            EXPECT_EQ(timelinePart(player->displayList()), timelinePart(fresh->displayList()))
                << from << " -> " << to;
            EXPECT_EQ(player->find(madeHandle), made);
            EXPECT_EQ(player->find(emptyHandle), empty);
        }
    }
    player->gotoFrame(3);
    player->advance();
    EXPECT_EQ(player->currentFrame(), 1);
    EXPECT_EQ(player->find(madeHandle), made);
    EXPECT_EQ(made->currentFrame(), 2) << "the attached clip plays on its own";
}

TEST(ScriptInstances, TheTimelineStopsMovingWhatAScriptTransformed) {
    MovieBuilder m;
    addFrame(m, {rectShapeTag(kSquare, 200, 200), placeTag(1, kSquare), placeTag(2, kSquare)});
    addFrame(m, {moveTag(1, 100, 0), moveTag(2, 100, 0)});
    addFrame(m, {moveTag(1, 200, 0), moveTag(2, 200, 0)});
    auto player = playerOf(m);
    DisplayObject* held = player->root().childAt(1);
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(held->isScriptTransformed());
    held->setY(40);
    EXPECT_TRUE(held->isScriptTransformed());
    const std::uint64_t before = player->version();
    player->advance();
    player->advance();
    EXPECT_GT(player->version(), before);
    EXPECT_EQ(held->matrix.translateX, 0);
    EXPECT_EQ(held->matrix.translateY, 40);
    EXPECT_EQ(player->root().childAt(2)->matrix.translateX, 200);
    EXPECT_TRUE(held->placedByTimeline()) << "it still belongs to the timeline otherwise";
}

TEST(ScriptInstances, ScalesAndRotationAreKeptAsSet) {
    struct Step {
        const char* what;
        double value;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        double xScale, yScale, rotation;
        ::swf::Matrix
            matrix;  // a b c d as SWF stores them (scaleX, rotateSkew0, rotateSkew1, scaleY)
    };
    const std::vector<Case> cases = {
        {"ScaleOnly", {{"x", 2}, {"y", 0.5}}, 2, 0.5, 0, {2, 0, 0, 0.5, 0, 0}},
        {"RotateQuarter", {{"r", 90}}, 1, 1, 90, {0, 1, -1, 0, 0, 0}},
        {"ScaleAfterRotate", {{"r", 90}, {"x", 3}}, 3, 1, 90, {0, 3, -1, 0, 0, 0}},
        {"RotationWraps", {{"r", 270}}, 1, 1, -90, {0, -1, 1, 0, 0, 0}},
        {"ZeroScaleKeepsRotation",
         {{"r", 45}, {"x", 0}, {"x", 1}},
         1,
         1,
         45,
         {std::sqrt(0.5), std::sqrt(0.5), -std::sqrt(0.5), std::sqrt(0.5), 0, 0}},
    };
    for (const Case& c : cases) {
        MovieBuilder m;
        addFrame(m, {rectShapeTag(kSquare, 200, 200)});
        auto player = playerOf(m);
        DisplayObject* o = player->root().createEmptyClip("o", kScriptDepth);
        ASSERT_NE(o, nullptr);
        for (const Step& s : c.steps) {
            if (s.what[0] == 'x') o->setXScale(s.value);
            if (s.what[0] == 'y') o->setYScale(s.value);
            if (s.what[0] == 'r') o->setRotation(s.value);
        }
        EXPECT_NEAR(o->xScale(), c.xScale, 1e-9) << c.name;
        EXPECT_NEAR(o->yScale(), c.yScale, 1e-9) << c.name;
        EXPECT_NEAR(o->rotation(), c.rotation, 1e-9) << c.name;
        EXPECT_NEAR(o->matrix.scaleX, c.matrix.scaleX, 1e-9) << c.name;
        EXPECT_NEAR(o->matrix.rotateSkew0, c.matrix.rotateSkew0, 1e-9) << c.name;
        EXPECT_NEAR(o->matrix.rotateSkew1, c.matrix.rotateSkew1, 1e-9) << c.name;
        EXPECT_NEAR(o->matrix.scaleY, c.matrix.scaleY, 1e-9) << c.name;
    }
}

TEST(ScriptInstances, RemovalAndSwappingFollowTheDepthRules) {
    struct Case {
        const char* name;
        int depthOfTarget;     // what to act on: 1 is the timeline's square
        int swapTo;            // 0: no swap first
        bool removed;          // what remove() answers
        bool squareAfterLoop;  // whether the timeline has a square at depth 1 after a loop
    };
    const std::vector<Case> cases = {
        {"TimelineInstanceStays", 1, 0, false, true},
        {"ScriptInstanceGoes", kScriptDepth, 0, true, true},
        {"LastRemovableDepth", kRemovableDepthLast, 0, true, true},
        {"PastTheRemovableDepths", kRemovableDepthLast + 1, 0, false, true},
        {"SwappedIntoTheScriptDepthsGoes", 1, kScriptDepth + 7, true, true},
        {"SwappedWithinTheTimelineDepthsStays", 1, 9, false, true},
    };
    for (const Case& c : cases) {
        MovieBuilder m;
        addFrame(m, {rectShapeTag(kSquare, 200, 200), placeTag(1, kSquare)});
        addFrame(m, {removeTag(1)});
        addFrame(m, {placeTag(1, kSquare, 5, 0)});
        auto player = playerOf(m);
        MovieClip& root = player->root();
        DisplayObject* target =
            c.depthOfTarget == 1 ? root.childAt(1) : root.createEmptyClip("t", c.depthOfTarget);
        ASSERT_NE(target, nullptr) << c.name;
        const InstanceHandle handle = target->handle();
        if (c.swapTo) {
            ASSERT_TRUE(root.swapDepths(*target, c.swapTo)) << c.name;
            EXPECT_EQ(target->depth, c.swapTo);
            EXPECT_EQ(root.childAt(c.swapTo), target);
            EXPECT_EQ(root.childAt(1), nullptr);
            EXPECT_FALSE(target->placedByTimeline());
        }
        EXPECT_EQ(root.remove(*target), c.removed) << c.name;
        EXPECT_EQ(player->find(handle) == nullptr, c.removed) << c.name;
        player->advance();
        player->advance();
        player->advance();  // frame 1 again, through the frames that remove and replace depth 1
        ASSERT_EQ(player->currentFrame(), 1);
        EXPECT_EQ(root.childAt(1) != nullptr, c.squareAfterLoop) << c.name;
        if (c.swapTo && !c.removed) {
            EXPECT_EQ(player->find(handle), target) << c.name << ": the timeline let it be";
            EXPECT_EQ(root.childAt(c.swapTo), target);
        }
    }
}

TEST(ScriptInstances, SwappingTwoExchangesTheirDepths) {
    MovieBuilder m;
    addFrame(m, {rectShapeTag(kSquare, 200, 200), placeTag(1, kSquare)});
    auto player = playerOf(m);
    MovieClip& root = player->root();
    DisplayObject* square = root.childAt(1);
    DisplayObject* made = root.createEmptyClip("made", kScriptDepth);
    ASSERT_TRUE(root.swapDepths(*made, 1));
    EXPECT_EQ(root.childAt(1), made);
    EXPECT_EQ(root.childAt(kScriptDepth), square);
    EXPECT_EQ(square->depth, kScriptDepth);
    EXPECT_FALSE(square->placedByTimeline());
    EXPECT_FALSE(root.swapDepths(*made, -1));
    EXPECT_FALSE(root.swapDepths(*made, kMaxDepth + 1));
}

// An observer told of a removal sees the instance after it has left its parent's list; a swap
// asked for then must refuse rather than move an entry that is not there.
class SwapOnRemoval : public MediaObserver {
  public:
    explicit SwapOnRemoval(MovieClip& root) : root_(root) {}
    void instanceRemoved(const DisplayObject& instance) override {
        if (instance.name != "leaving") return;
        answered = root_.swapDepths(const_cast<DisplayObject&>(instance), kScriptDepth + 3);
        asked = true;
    }
    bool asked = false;
    bool answered = true;

  private:
    MovieClip& root_;
};

TEST(ScriptInstances, SwappingAChildThatHasLeftTheListIsRefused) {
    MovieBuilder m;
    addFrame(m, {rectShapeTag(kSquare, 200, 200), placeTag(1, kSquare)});
    auto player = playerOf(m);
    MovieClip& root = player->root();
    SwapOnRemoval observer(root);
    player->addMediaObserver(&observer);
    DisplayObject* leaving = root.createEmptyClip("leaving", kScriptDepth);
    ASSERT_NE(leaving, nullptr);
    ASSERT_TRUE(root.remove(*leaving));
    EXPECT_TRUE(observer.asked);
    EXPECT_FALSE(observer.answered);
    EXPECT_EQ(root.childAt(kScriptDepth), nullptr);
    EXPECT_EQ(root.childAt(kScriptDepth + 3), nullptr);
    EXPECT_NE(root.childAt(1), nullptr);
}

TEST(ScriptInstances, AttachDuplicateAndLookUp) {
    MovieBuilder m = threeFrames();
    auto player = playerOf(m);
    MovieClip& root = player->root();
    EXPECT_EQ(player->exportedCharacter("ball", false), kClip);
    EXPECT_EQ(player->exportedCharacter("ball", true), std::nullopt);
    EXPECT_EQ(player->exportedCharacter("Ball", true), kClip);
    EXPECT_EQ(player->exportedCharacter("nothing", false), std::nullopt);
    EXPECT_EQ(root.attach(999, "undefined", kScriptDepth), nullptr);
    EXPECT_EQ(root.attach(kClip, "bad depth", -5), nullptr);

    EXPECT_EQ(root.nextHighestDepth(), kScriptDepth);
    DisplayObject* ball = root.attach(kClip, "Ball1", kScriptDepth + 3);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(root.nextHighestDepth(), kScriptDepth + 4);
    ball->setX(300);
    ball->setAlpha(0.5);
    DisplayObject* copy = root.duplicate(*ball, "Ball2", kScriptDepth + 10);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, ball);
    EXPECT_EQ(copy->characterId, kClip);
    EXPECT_EQ(copy->matrix.translateX, 300);
    EXPECT_EQ(copy->colorTransform.alphaMult, 128);
    EXPECT_EQ(copy->name, "Ball2");
    EXPECT_EQ(copy->currentFrame(), 1);
    EXPECT_TRUE(copy->isScriptTransformed());

    EXPECT_EQ(root.childByName("ball2", false), copy);
    EXPECT_EQ(root.childByName("ball2", true), nullptr);
    EXPECT_EQ(root.childByName("Ball1", true), ball);
    EXPECT_EQ(root.childAt(kScriptDepth + 10), copy);

    // What a depth held goes when something else is made there.
    const InstanceHandle ballHandle = ball->handle();
    DisplayObject* field = root.createTextField("field", kScriptDepth + 3, {0, 2000, 0, 400});
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(player->find(ballHandle), nullptr);
    EXPECT_EQ(field->kind(), InstanceKind::EditText);
    ASSERT_NE(field->as<EditTextDefinition>(), nullptr);
    EXPECT_EQ(field->as<EditTextDefinition>()->bounds.xMax, 2000);
    // A duplicate of a duplicate onto its own depth replaces it.
    const InstanceHandle copyHandle = copy->handle();
    DisplayObject* again = root.duplicate(*copy, "again", copy->depth);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(player->find(copyHandle), nullptr);
    EXPECT_EQ(again->matrix.translateX, 300);
}

TEST(ScriptInstances, ScriptsMakeNoClipsPastTheNestingBound) {
    MovieBuilder m;
    addFrame(m, {rectShapeTag(kSquare, 200, 200)});
    PlayerLimits limits;
    limits.maxNesting = 4;
    Player player(std::make_shared<const Movie>(parseMovie(m.build())), limits);
    MovieClip* clip = &player.root();
    int made = 0;
    for (int i = 0; i < 10; ++i) {
        DisplayObject* inner = clip->createEmptyClip("c", kScriptDepth);
        if (!inner) break;
        ++made;
        clip = inner->clip();
        ASSERT_NE(clip, nullptr);
    }
    EXPECT_EQ(made, 4);
    EXPECT_EQ(player.warnings().clipsTooDeep, 1u);
}

}  // namespace
}  // namespace swf::testing
