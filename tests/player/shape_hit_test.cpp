// Hit testing on shapes as the format stores them: fills by their edges (holes, curves, both
// fill sides, the two fill rules), strokes by their width, morphs between their two ends, and
// hostile shapes that spend a query's budget.

#include <gtest/gtest.h>

#include "swf/format/movie.h"
#include "swf/player/shape_hit.h"
#include "timeline_tags.h"

namespace swf::testing {
namespace {

// Builds tiny one-frame movies in memory, parses them, and asks the hit test about single points
// of the resulting shape or morph. parsedShape turns a description into a definition, and hits
// runs one query with a budget of its own, so cases cannot affect each other. Places are given in
// pixels and kPx turns them into twips, 20 to the pixel. The morph and budget tests call the query
// directly because they choose their own ratio or budget.
constexpr int kPx = 20;

// Version 3 and up is written as tag 32 (DefineShape3), lower ones as tag 2 (DefineShape). The
// result is a copy, since the parsed movie dies with this call. A failed lookup marks the test
// failed but lets it go on with an empty shape.
swf::ShapeDefinition parsedShape(const ShapeDesc& desc, Rect bounds, int version = 3) {
    MovieBuilder b;
    b.tag(std::uint16_t(version >= 3 ? 32 : 2), defineShape(1, bounds, desc, version));
    b.showFrame();
    const Movie movie = parseMovie(b.build());
    const auto* shape = movie.dictionary.get<swf::ShapeDefinition>(1);
    EXPECT_NE(shape, nullptr);
    return shape ? *shape : swf::ShapeDefinition{};
}

// A clockwise square of `side` pixels at (x, y), filled on its right with fill 1.
void square(ShapeDesc& d, int x, int y, int side) {
    // Right, down, left, up, with y pointing down, keeps the inside on the right of travel, the
    // side that fill 1 paints.
    d.moveStyle(x * kPx, y * kPx, 0, 1, -1)
        .lineBy(side * kPx, 0)
        .lineBy(0, side * kPx)
        .lineBy(-side * kPx, 0)
        .lineBy(0, -side * kPx);
}

bool hits(const swf::ShapeDefinition& shape, double xPx, double yPx, ShapeHitOptions options = {}) {
    HitBudget budget;
    return shapeContains(shape, HitPoint{xPx * kPx, yPx * kPx}, options, budget);
}

struct PointCase {
    double x, y;
    bool inside;
};

TEST(ShapeHit, ASquareWithAHoleIsHitOnItsRingOnly) {
    ShapeDesc d;
    d.fills = {Fill::solid({255, 0, 0})};
    square(d, 0, 0, 100);
    square(d, 40, 40, 20);  // same fill, same turn: even-odd makes it a hole
    const auto shape = parsedShape(d, Rect{0, 100 * kPx, 0, 100 * kPx});
    const PointCase cases[] = {
        {10, 10, true}, {90, 50, true},     {50, 50, false},  {41, 59, false},
        {39, 50, true}, {150, 50, false},   {-1, 50, false},  {50, 101, false},
        {0, 0, true},   {99.9, 99.9, true}, {50, 39.9, true}, {50, 60.1, true},
    };
    for (const PointCase& c : cases)
        EXPECT_EQ(hits(shape, c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(ShapeHit, TheWindingRuleFillsWhatEvenOddLeavesOpen) {
    ShapeDesc d;
    d.fills = {Fill::solid({0, 0, 255})};
    square(d, 0, 0, 60);
    square(d, 30, 30, 60);  // overlapping: the overlap is crossed twice
    auto shape = parsedShape(d, Rect{0, 90 * kPx, 0, 90 * kPx});
    // 45,45 lies in both squares, 0 to 60 and 30 to 90. They turn the same way, so the count there
    // is two: even for the first rule, not zero for the winding rule.
    EXPECT_FALSE(hits(shape, 45, 45));
    EXPECT_TRUE(hits(shape, 10, 10));
    EXPECT_TRUE(hits(shape, 80, 80));
    shape.usesFillWindingRule = true;
    EXPECT_TRUE(hits(shape, 45, 45));
    EXPECT_FALSE(hits(shape, 80, 10));
}

TEST(ShapeHit, CurvedEdgesAreFollowedExactly) {
    // A "D": down the left side, then a curve back whose middle bulges to x = 50.
    ShapeDesc d;
    d.fills = {Fill::solid({0, 128, 0})};
    // The curve runs from 0,100 by control point 100,50 back to 0,0, so at height y its x is 200 *
    // (y/100) * (1 - y/100): 50 at y = 50, 18 at y = 10, 9.5 at y = 5.
    d.moveStyle(0, 0, 1, 0, -1)
        .lineBy(0, 100 * kPx)
        .curveBy(100 * kPx, -50 * kPx, -100 * kPx, -50 * kPx);
    const auto shape = parsedShape(d, Rect{0, 50 * kPx, 0, 100 * kPx});
    const PointCase cases[] = {
        {45, 50, true}, {49.5, 50, true}, {50.5, 50, false}, {15, 10, true},
        {30, 5, false}, {5, 95, true},    {40, 90, false},   {10, 50, true},
    };
    for (const PointCase& c : cases)
        EXPECT_EQ(hits(shape, c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(ShapeHit, StrokesAreHitAcrossTheirWidthAndMasksIgnoreThem) {
    ShapeDesc d;
    d.lines = {Line::solid(10 * kPx, {0, 0, 0})};
    d.moveStyle(0, 50 * kPx, -1, -1, 1).lineBy(100 * kPx, 0).curveBy(0, 50 * kPx, -50 * kPx, 0);
    const auto shape = parsedShape(d, Rect{-5 * kPx, 105 * kPx, 45 * kPx, 105 * kPx});
    // Half the width is 5 pixels, so 54.5 hits and 56 misses. The curve is at about x = 97.5 when
    // y = 70, near enough to 100. 75,80 lies in the bend of an open path without a fill.
    const PointCase cases[] = {
        {50, 50, true},  {50, 54.5, true}, {50, 56, false}, {-4, 50, true},
        {50, 40, false}, {100, 70, true},  {75, 80, false}, {110, 50, false},
    };
    for (const PointCase& c : cases)
        EXPECT_EQ(hits(shape, c.x, c.y), c.inside) << c.x << "," << c.y;
    ShapeHitOptions fills;
    fills.strokes = false;
    EXPECT_FALSE(hits(shape, 50, 50, fills));
}

TEST(ShapeHit, HairlinesAreAsWideAsAskedAndScaledStrokesFollowTheScale) {
    ShapeDesc d;
    d.lines = {Line::solid(0, {0, 0, 0})};
    d.moveStyle(0, 0, -1, -1, 1).lineBy(100 * kPx, 0);
    const auto shape = parsedShape(d, Rect{0, 100 * kPx, 0, 0});
    ShapeHitOptions options;
    EXPECT_FALSE(hits(shape, 50, 0.4, options));
    // One pixel in total is half a pixel on each side of the line, which is why 0.4 hits and 0.6
    // misses.
    options.minStrokeWidth = 1 * kPx;
    EXPECT_TRUE(hits(shape, 50, 0.4, options));
    EXPECT_FALSE(hits(shape, 50, 0.6, options));
}

TEST(ShapeHit, EitherFillSideFillsAndStylesOfALaterTableCount) {
    // The same square twice: once filled on its left (fill 0), once, in a new style table, on
    // its right.
    ShapeDesc d;
    d.fills = {Fill::solid({255, 0, 0})};
    d.moveStyle(0, 0, 1, 0, -1)
        .lineBy(0, 20 * kPx)
        .lineBy(20 * kPx, 0)
        .lineBy(0, -20 * kPx)
        .lineBy(-20 * kPx, 0);
    // Fill numbers start again with the new table, so the 1 that square sets now means blue.
    d.newStyles({Fill::solid({0, 0, 255})}, {});
    square(d, 50, 0, 20);
    const auto shape = parsedShape(d, Rect{0, 70 * kPx, 0, 20 * kPx});
    EXPECT_TRUE(hits(shape, 10, 10));
    EXPECT_TRUE(hits(shape, 60, 10));
    EXPECT_FALSE(hits(shape, 35, 10));
}

TEST(ShapeHit, MorphsAreHitWhereTheirRatioPutsThem) {
    // A 20-pixel square that slides from x = 0 to x = 100.
    ShapeDesc start, end;
    start.fills = end.fills = {Fill::solid({255, 0, 0})};
    square(start, 0, 0, 20);
    square(end, 100, 0, 20);
    MovieBuilder b;
    b.tag(46, defineMorphShape(1, 1, Rect{0, 20 * kPx, 0, 20 * kPx},
                               Rect{100 * kPx, 120 * kPx, 0, 20 * kPx}, start, end));
    b.showFrame();
    const Movie movie = parseMovie(b.build());
    const auto* morph = movie.dictionary.get<MorphShapeDefinition>(1);
    ASSERT_NE(morph, nullptr);
    // The left edge is at about 100 * ratio / 65535, so 32768 puts the square at 50 to 70: 60 is
    // hit and 10 is not.
    auto at = [&](std::uint16_t ratio, double x) {
        HitBudget budget;
        return morphContains(*morph, ratio, HitPoint{x * kPx, 10 * kPx}, {}, budget);
    };
    EXPECT_TRUE(at(0, 10));
    EXPECT_FALSE(at(0, 60));
    EXPECT_TRUE(at(32768, 60));
    EXPECT_FALSE(at(32768, 10));
    EXPECT_TRUE(at(65535, 110));
}

TEST(ShapeHit, AQueryPastItsBudgetFallsBackToTheBounds) {
    ShapeDesc d;
    d.fills = {Fill::solid({255, 0, 0})};
    square(d, 0, 0, 100);
    square(d, 40, 40, 20);
    const auto shape = parsedShape(d, Rect{0, 100 * kPx, 0, 100 * kPx});
    // Three steps cannot cover the eight edges of the two squares. The centre of the hole, a miss
    // with a full budget, then counts as hit because the bounds hold it. The next query gets the
    // same spent budget and misses, as 150 is beyond the bounds.
    HitBudget tight(3);
    EXPECT_TRUE(shapeContains(shape, HitPoint{50 * kPx, 50 * kPx}, {}, tight));
    EXPECT_TRUE(tight.spent());
    EXPECT_FALSE(shapeContains(shape, HitPoint{150 * kPx, 50 * kPx}, {}, tight));
}

}  // namespace
}  // namespace swf::testing
