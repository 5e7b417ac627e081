// The stage area a player reports changed between two looks.

#include <gtest/gtest.h>

#include <memory>

#include "render_tags.h"
#include "swf/format/movie.h"
#include "swf/player/damage.h"
#include "swf/player/drawing.h"
#include "swf/player/player.h"
#include "timeline_tags.h"

namespace {

using namespace swf::testing;

bool covers(const swf::Rect& r, int x0, int y0, int x1, int y1) {
    return r.xMin <= x0 && r.yMin <= y0 && r.xMax >= x1 && r.yMax >= y1;
}

// A 100-twip square sprite at depth 2 over a still square at depth 1 on a stage of 8000x6000,
// then a second frame of the tags given.
struct Stage {
    std::shared_ptr<const swf::Movie> movie;
    explicit Stage(const std::vector<Tag>& secondFrame) {
        MovieBuilder m;
        m.stage({0, 8000, 0, 6000});
        addFrame(m, {rectShapeTag(1, 100, 100), spriteTag(2, {{placeTag(1, 1)}}),
                     placeTag(1, 1, 4000, 4000), placeTag(2, 2, 1000, 1000)});
        addFrame(m, secondFrame);
        movie = std::make_shared<const swf::Movie>(swf::parseMovie(m.build()));
    }
};

TEST(Damage, TheFirstLookIsEverythingAndAStillFrameNothing) {
    Stage stage({});
    swf::Player player(stage.movie);
    player.stop();
    swf::DamageTracker tracker;
    EXPECT_TRUE(tracker.update(player).everything);
    EXPECT_TRUE(tracker.update(player).none());
    player.nextFrame();  // a frame with no tags
    EXPECT_TRUE(tracker.update(player).none());
    tracker.reset();
    EXPECT_TRUE(tracker.update(player).everything);
}

TEST(Damage, EachChangeCoversWhereTheInstanceWasAndIsAndNoMore) {
    Place tinted;
    tinted.move = true;
    tinted.depth = 2;
    tinted.hasColorTransform = true;
    tinted.colorTransform.hasAdd = true;
    tinted.colorTransform.add[0] = 90;
    Place blurred;
    blurred.version = 3;
    blurred.move = true;
    blurred.depth = 2;
    FilterDesc blur;
    blur.blurX = blur.blurY = 10;  // pixels: 5 each side a pass
    blurred.filterList = filterList({blur});
    struct Case {
        const char* what;
        std::vector<Tag> tags;
        swf::Rect mustCover;  // twips
        int mostWidth;        // twips
    };
    const Case cases[] = {
        {"moved", {moveTag(2, 1050, 1000)}, {1000, 1150, 1000, 1100}, 300},
        {"removed", {removeTag(2)}, {1000, 1100, 1000, 1100}, 300},
        {"placed", {placeTag(3, 1, 500, 5000)}, {500, 600, 5000, 5100}, 300},
        {"tinted", {placeTag(tinted)}, {1000, 1100, 1000, 1100}, 300},
        {"filtered", {placeTag(blurred)}, {900, 1200, 900, 1200}, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage stage(c.tags);
        swf::Player player(stage.movie);
        player.stop();
        swf::DamageTracker tracker;
        tracker.update(player);
        player.nextFrame();
        const swf::Damage d = tracker.update(player);
        ASSERT_FALSE(d.everything);
        ASSERT_EQ(d.areas.size(), 1u);
        const swf::Rect& r = d.areas.front();
        EXPECT_TRUE(
            covers(r, c.mustCover.xMin, c.mustCover.yMin, c.mustCover.xMax, c.mustCover.yMax))
            << r.xMin << "," << r.yMin << " " << r.xMax << "," << r.yMax;
        EXPECT_LE(r.width(), c.mostWidth);
        EXPECT_FALSE(covers(r, 4000, 4000, 4100, 4100)) << "the still square is left alone";
    }
}

TEST(Damage, ASpritePlayingItsOwnFramesAndAScriptChangeAreSeen) {
    MovieBuilder m;
    m.stage({0, 8000, 0, 6000});
    addFrame(m, {rectShapeTag(1, 100, 100), spriteTag(2, {{placeTag(1, 1)}, {moveTag(1, 50, 0)}}),
                 placeTag(2, 2, 1000, 1000)});
    swf::Player player(std::make_shared<const swf::Movie>(swf::parseMovie(m.build())));
    swf::DamageTracker tracker;
    tracker.update(player);
    player.advance();  // the main timeline has one frame; the sprite moves its child on
    swf::Damage d = tracker.update(player);
    ASSERT_EQ(d.areas.size(), 1u);
    EXPECT_TRUE(covers(d.areas.front(), 1000, 1000, 1150, 1100));
    EXPECT_LE(d.areas.front().width(), 300);

    swf::DisplayObject* sprite = const_cast<swf::DisplayObject*>(player.displayList().at(2));
    ASSERT_NE(sprite, nullptr);
    sprite->setVisible(false);
    d = tracker.update(player);
    ASSERT_EQ(d.areas.size(), 1u);
    EXPECT_TRUE(covers(d.areas.front(), 1050, 1000, 1150, 1100));
}

TEST(Damage, FarApartChangesStayApartUpToALimit) {
    std::vector<Tag> first = {rectShapeTag(1, 100, 100)};
    std::vector<Tag> moves;
    for (std::uint16_t d = 1; d <= 12; ++d) {
        first.push_back(placeTag(d, 1, d * 600, 100));
        moves.push_back(moveTag(d, d * 600, 200));
    }
    for (int count : {3, 12}) {
        MovieBuilder m;
        m.stage({0, 8000, 0, 6000});
        addFrame(m, first);
        addFrame(m, std::vector<Tag>(moves.begin(), moves.begin() + count));
        swf::Player player(std::make_shared<const swf::Movie>(swf::parseMovie(m.build())));
        player.stop();
        swf::DamageTracker tracker;
        tracker.update(player);
        player.nextFrame();
        const swf::Damage d = tracker.update(player);
        if (count <= int(swf::DamageTracker::kMaxAreas)) {
            EXPECT_EQ(d.areas.size(), std::size_t(count));
        } else {
            ASSERT_EQ(d.areas.size(), 1u);
            EXPECT_TRUE(covers(d.areas.front(), 600, 100, 7300, 300));
        }
    }
}

// What a script draws into a clip lies outside its children's reach: the area drawn, and the
// area cleared again, must both be named.
TEST(Damage, WhatAScriptDrawsIntoAClipAndClearsAgainIsSeen) {
    Stage stage({});
    swf::Player player(stage.movie);
    swf::DamageTracker tracker;
    tracker.update(player);
    swf::DisplayObject* sprite = const_cast<swf::DisplayObject*>(player.displayList().at(2));
    ASSERT_NE(sprite, nullptr);

    swf::FillStyle fill;
    fill.color = swf::Rgba{0, 0, 255, 255};
    swf::Drawing& drawing = sprite->editDrawing();
    drawing.moveTo(3000, 3000);
    drawing.beginFill(fill);
    drawing.lineTo(3500, 3000);
    drawing.lineTo(3500, 3500);
    drawing.lineTo(3000, 3500);
    drawing.endFill();
    swf::Damage d = tracker.update(player);
    ASSERT_FALSE(d.everything);
    ASSERT_EQ(d.areas.size(), 1u);
    EXPECT_TRUE(covers(d.areas.front(), 4000, 4000, 4500, 4500));

    sprite->editDrawing().clear();
    d = tracker.update(player);
    ASSERT_FALSE(d.everything);
    ASSERT_EQ(d.areas.size(), 1u);
    EXPECT_TRUE(covers(d.areas.front(), 4000, 4000, 4500, 4500));
}

}  // namespace

namespace {

// A movie to load of one shape at (0, 0) of the given size: movies of the same make but
// another size, as a game loads level after level.
std::shared_ptr<const swf::Movie> levelMovie(int size) {
    MovieBuilder m;
    addFrame(m, {rectShapeTag(1, size, size), placeTag(1, 1)});
    return std::make_shared<const swf::Movie>(swf::parseMovie(m.build()));
}

TEST(Damage, EachMovieLoadedAfterAnotherIsMeasuredByItsOwnShapes) {
    Stage stage({});
    swf::Player player(stage.movie);
    player.stop();
    swf::DamageTracker tracker;
    tracker.update(player);
    // One movie after another in level 1, each freed as the next comes: the damage of each is
    // its own shape's extent, wherever the memory of the one before was.
    for (int round = 0; round < 40; ++round) {
        const int size = 200 + 90 * round;  // each larger than any before
        ASSERT_NE(player.loadLevel(1, levelMovie(size)), nullptr);
        const swf::Damage damage = tracker.update(player);
        ASSERT_FALSE(damage.everything);
        ASSERT_FALSE(damage.areas.empty()) << round;
        swf::Rect all = damage.areas[0];
        for (const swf::Rect& r : damage.areas) {
            all.xMin = std::min(all.xMin, r.xMin);
            all.yMin = std::min(all.yMin, r.yMin);
            all.xMax = std::max(all.xMax, r.xMax);
            all.yMax = std::max(all.yMax, r.yMax);
        }
        EXPECT_TRUE(covers(all, 0, 0, size, size)) << "round " << round;
    }
}

}  // namespace

// Clips with nine-slice grids nested as deep as clips go, the innermost holding a square that
// moves: the change is found, within the outermost clip's reach, in one look at each grid
// (finding a grid's reach walked its content once more for every grid around it).
TEST(Damage, GridsInsideGridsAreWalkedOnceEach) {
    constexpr int kDepth = 30;
    MovieBuilder m;
    m.stage({0, 8000, 0, 6000});
    std::vector<Tag> tags = {rectShapeTag(1, 800, 800),
                             spriteTag(2, {{placeTag(1, 1)}, {moveTag(1, 100, 0)}})};
    std::uint16_t id = 2;
    for (int i = 0; i < kDepth; ++i, ++id) {
        BitWriter grid;
        grid.u16(id);
        writeRect(grid, {200, 600, 200, 600});
        tags.push_back({kDefineScalingGrid, grid.data()});
        tags.push_back(spriteTag(std::uint16_t(id + 1), {{placeTag(1, id)}}));
    }
    tags.push_back(placeTag(1, id, 1000, 1000));
    addFrame(m, tags);
    swf::Player player(std::make_shared<const swf::Movie>(swf::parseMovie(m.build())));
    swf::DamageTracker tracker;
    EXPECT_TRUE(tracker.update(player).everything);
    player.advance();  // the innermost sprite moves its square
    const swf::Damage d = tracker.update(player);
    ASSERT_FALSE(d.everything);
    ASSERT_EQ(d.areas.size(), 1u);
    EXPECT_TRUE(covers(d.areas.front(), 1000, 1000, 1900, 1800));
    EXPECT_LE(d.areas.front().width(), 1000);
}
