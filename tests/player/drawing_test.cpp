// swf::Drawing: the shape records the drawing methods make, and their limits.

#include "swf/player/drawing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace swf {
namespace {

using Type = ShapeRecord::Type;

// Only red varies, so fills made with different arguments compare unequal and a test can tell
// which style table holds which fill.
FillStyle solid(std::uint8_t r) {
    FillStyle f;
    f.color = Rgba{r, 0, 0, 255};
    return f;
}

TEST(Drawing, AFillIsClosedByAnUnstrokedEdgeBackToItsStart) {
    // Shared by reference with the drawing and declared first, so it is destroyed last.
    DrawingBudget budget;
    Drawing d(budget);
    LineStyle line;
    // Half of 40 is 20, which widens the points' extent of 100 to 300 into the bounds of 80 to
    // 320.
    line.width = 40;
    d.setLine(line);
    d.moveTo(100, 100);
    // The pen's position at this call, (100, 100), is the start the fill closes back to.
    d.beginFill(solid(255));
    d.lineTo(300, 100);
    d.lineTo(300, 300);
    d.endFill();
    const auto& records = d.shape().records;
    // The closing edge goes back to (100, 100) with no line, then the line comes back.
    ASSERT_GE(records.size(), 4u);
    const ShapeRecord* closing = nullptr;
    // Starts at 1 because the record before the match is read below. Neither drawn edge ends at
    // (100, 100), so a match can only be the closing edge.
    for (std::size_t i = 1; i < records.size(); ++i)
        if (records[i].type == Type::Line && records[i].x == 100 && records[i].y == 100)
            closing = &records[i];
    ASSERT_NE(closing, nullptr);
    const ShapeRecord& before = *(closing - 1);
    EXPECT_EQ(before.type, Type::StyleChange);
    EXPECT_TRUE(before.flags & ShapeRecord::kLine);
    // Index 0 selects no line style, which leaves the closing edge unstroked.
    EXPECT_EQ(before.line, 0);
    EXPECT_EQ(d.penX(), 100);
    EXPECT_EQ(d.penY(), 100);
    // Bounds: the points, widened by half the line.
    EXPECT_EQ(d.bounds(), (Rect{80, 320, 80, 320}));
}

TEST(Drawing, EachFillHasATableOfItsOwnAfterAnythingDrawn) {
    DrawingBudget budget;
    Drawing d(budget);
    d.beginFill(solid(1));
    d.lineTo(10, 0);
    d.lineTo(10, 10);
    // Begins while the first fill is still open, without an endFill between them.
    d.beginFill(solid(2));
    d.lineTo(0, 10);
    d.lineTo(0, 0);
    d.endFill();
    ASSERT_EQ(d.shape().styles.size(), 2u);
    EXPECT_EQ(d.shape().styles[0].fills, std::vector<FillStyle>{solid(1)});
    EXPECT_EQ(d.shape().styles[1].fills, std::vector<FillStyle>{solid(2)});
    // Two tables but one kNewStyles record: the first table is in force from the start and needs
    // no record to switch to it.
    int newTables = 0;
    for (const ShapeRecord& r : d.shape().records)
        newTables += r.type == Type::StyleChange && (r.flags & ShapeRecord::kNewStyles) ? 1 : 0;
    EXPECT_EQ(newTables, 1);
    // A first fill without anything drawn before it stays in the first table.
    Drawing first(budget);
    first.moveTo(5, 5);
    first.beginFill(solid(3));
    first.lineTo(6, 6);
    EXPECT_EQ(first.shape().styles.size(), 1u);
}

TEST(Drawing, ClearForgetsEverythingAndRevisionsGrow) {
    DrawingBudget budget;
    Drawing d(budget);
    const auto r0 = d.revision();
    d.lineTo(10, 10);
    EXPECT_GT(d.revision(), r0);
    EXPECT_TRUE(d.empty());  // a move without fill or line reaches nothing
    LineStyle line;
    d.setLine(line);
    d.moveTo(0, 0);
    // Halfway along, y is half the control point's 40, so the bounds stop at 20.
    d.curveTo(20, 40, 40, 0);
    EXPECT_FALSE(d.empty());
    // The curve turns halfway to its control point.
    EXPECT_EQ(d.bounds(), (Rect{0, 40, 0, 20}));
    const auto r1 = d.revision();
    d.clear();
    EXPECT_GT(d.revision(), r1);
    EXPECT_TRUE(d.empty());
    EXPECT_TRUE(d.shape().records.empty());
    EXPECT_EQ(budget.used, 0u);
    d.lineTo(5, 5);  // the line went with clear
    EXPECT_TRUE(d.empty());
}

TEST(Drawing, RecordsPastTheBudgetAreDroppedAndCounted) {
    DrawingBudget budget;
    budget.limit = 100;
    Drawing a(budget), b(budget);
    LineStyle line;
    a.setLine(line);
    for (int i = 0; i < 80; ++i) a.lineTo(i, i);
    b.setLine(line);
    for (int i = 0; i < 80; ++i) b.lineTo(i, -i);
    EXPECT_EQ(budget.used, 100u);
    EXPECT_EQ(a.droppedRecords(), 0u);
    EXPECT_GT(b.droppedRecords(), 0u);
    EXPECT_EQ(a.shape().records.size() + b.shape().records.size(), 100u);
    // Gives a's records back to the shared budget, leaving only b's counted.
    a.clear();
    EXPECT_EQ(budget.used, b.shape().records.size());
    b.lineTo(1000, 1000);
    EXPECT_EQ(b.penX(), 1000);
}

TEST(Drawing, HostileCoordinatesStayInRange) {
    DrawingBudget budget;
    Drawing d(budget);
    LineStyle line;
    d.setLine(line);
    // Converting a double beyond int's range is undefined in C++, so coordinates have to be
    // limited before they are stored.
    d.lineTo(1e300, -1e300);
    // The NaN is only a control coordinate; the pen takes the end point, with -1e20 limited to
    // -1'000'000'000.
    d.curveTo(std::nan(""), 1e20, -1e20, 0);
    EXPECT_EQ(d.penX(), -1'000'000'000);
    EXPECT_EQ(d.penY(), 0);
    const Rect b = d.bounds();
    // The curve's end sets the minimum and the earlier line's end the maximum. The width between
    // them, 2,000,000,000, still fits a signed 32-bit integer.
    EXPECT_EQ(b.xMin, -1'000'000'000);
    EXPECT_EQ(b.xMax, 1'000'000'000);
}

}  // namespace
}  // namespace swf
