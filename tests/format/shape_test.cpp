/*
 * Writes shapes with ShapeDesc or by hand, parses them inside a movie and compares the styles and
 * records that come out. Most tests send a ShapeDesc through movieWithShape, which also expects no
 * warnings, and read the result through onlyShape, whose reference points into the Movie, so the
 * Movie must stay in a variable meanwhile. The format stores edges as deltas while ShapeRecord
 * holds absolute points, so expected coordinates are running sums from the last move. Style
 * indexes count from 1 within the current table, and 0 means no style.
 */
#include <gtest/gtest.h>

#include "swf/format/movie.h"
#include "swf_writer.h"

namespace swf {
namespace {

using testing::Bytes;
using testing::Fill;
using testing::Line;
using testing::MovieBuilder;
using testing::ShapeDesc;

// Expects a single definition, under id 1. A missing shape becomes a failed expectation here, not
// a null dereference.
const ShapeDefinition& onlyShape(const Movie& m) {
    EXPECT_EQ(m.dictionary.size(), 1u);
    const auto* s = m.dictionary.get<ShapeDefinition>(1);
    EXPECT_NE(s, nullptr);
    // Static, because the returned reference must stay valid after the call.
    static ShapeDefinition empty;
    return s ? *s : empty;
}

// The version chooses both the tag code and the layout that defineShape writes, and the two must
// agree; a number other than 1, 2 or 3 selects DefineShape4. The version of the whole file is a
// separate argument.
Movie movieWithShape(const ShapeDesc& shape, int version, int swfVersion = 8) {
    std::uint16_t code = version == 1   ? testing::kDefineShape
                         : version == 2 ? testing::kDefineShape2
                         : version == 3 ? testing::kDefineShape3
                                        : testing::kDefineShape4;
    Bytes file = MovieBuilder()
                     .version(swfVersion)
                     .tag(code, testing::defineShape(1, {-100, 100, -50, 50}, shape, version))
                     .showFrame()
                     .build();
    Movie m = parseMovie(file);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(m.warnings.empty()) << m.warnings.front().message;
    return m;
}

TEST(Shape, HandCheckedTriangleBytes) {
    // DefineShape 1: id 1, rect of 0 bits, one solid red fill, no lines, fill bits 1, line 0;
    // move to (20, 0) with fill1 = 1, a horizontal line of -20, a general line (10, 10), end.
    const Bytes body = {
        0x01, 0x00,                    // id
        0x00,                          // rectangle with 0-bit fields
        0x01, 0x00, 0xFF, 0x00, 0x00,  // 1 fill: solid ff0000
        0x00,                          // 0 lines
        0x10,                          // fill bits 1, line bits 0
        // 0 00101 00110 010100 000000 1 | 11 0100 0 0 101100 | 11 0011 1 01010 01010 | 000000
        0x14, 0xCA, 0x01, 0xD0, 0xB3, 0x3A, 0x94, 0x00};
    Bytes file = MovieBuilder().tag(testing::kDefineShape, body).build();
    Movie m = parseMovie(file);
    ASSERT_TRUE(m.warnings.empty()) << m.warnings.front().message;
    const auto& s = onlyShape(m);
    ASSERT_EQ(s.shape.styles.size(), 1u);
    ASSERT_EQ(s.shape.styles[0].fills.size(), 1u);
    EXPECT_EQ(s.shape.styles[0].fills[0].color, (Rgba{255, 0, 0, 255}));
    ASSERT_EQ(s.shape.records.size(), 3u);
    const auto& move = s.shape.records[0];
    EXPECT_EQ(move.type, ShapeRecord::Type::StyleChange);
    EXPECT_EQ(move.flags, ShapeRecord::kMoveTo | ShapeRecord::kFill1);
    EXPECT_EQ(move.fill1, 1);
    EXPECT_EQ(move.x, 20);
    EXPECT_EQ(move.y, 0);
    EXPECT_EQ(s.shape.records[1].type, ShapeRecord::Type::Line);
    EXPECT_EQ(s.shape.records[1].x, 0);  // absolute after the -20 delta
    EXPECT_EQ(s.shape.records[2].x, 10);
    EXPECT_EQ(s.shape.records[2].y, 10);
}

TEST(Shape, EdgesBecomeAbsolutePoints) {
    ShapeDesc d;
    d.fills = {Fill::solid({1, 2, 3, 4})};
    d.lines = {Line::solid(40, {9, 8, 7, 6})};
    // moveStyle takes x, y, fill 0, fill 1 and line. A curve's first pair is the control point
    // relative to the pen, and its second pair is the anchor relative to that control point.
    d.moveStyle(-100, -50, 0, 1, 1)
        .lineBy(200, 0)
        .lineBy(0, 100)
        .curveBy(-100, 0, -100, -100)
        .lineBy(-65536, 65535);  // the widest deltas
    Movie m = movieWithShape(d, 3);
    const auto& rec = onlyShape(m).shape.records;
    ASSERT_EQ(rec.size(), 5u);
    EXPECT_EQ(rec[1].x, 100);
    EXPECT_EQ(rec[1].y, -50);
    EXPECT_EQ(rec[2].x, 100);
    EXPECT_EQ(rec[2].y, 50);
    EXPECT_EQ(rec[3].type, ShapeRecord::Type::Curve);
    // The pen stands at (100, 50), so the control point is (100 - 100, 50 + 0) and the anchor is
    // (0 - 100, 50 - 100).
    EXPECT_EQ(rec[3].x, 0);
    EXPECT_EQ(rec[3].y, 50);
    EXPECT_EQ(rec[3].anchorX, -100);
    EXPECT_EQ(rec[3].anchorY, -50);
    // Signed 17-bit fields, the widest an edge can have, hold -65536 to 65535. The line starts
    // from the curve's anchor, not from its control point.
    EXPECT_EQ(rec[4].x, -100 - 65536);
    EXPECT_EQ(rec[4].y, -50 + 65535);
    const auto& styles = onlyShape(m).shape.styles[0];
    EXPECT_EQ(styles.fills[0].color, (Rgba{1, 2, 3, 4}));
    EXPECT_EQ(styles.lines[0].width, 40);
    EXPECT_EQ(styles.lines[0].color, (Rgba{9, 8, 7, 6}));
}

TEST(Shape, ColoursHaveAlphaFromDefineShape3) {
    ShapeDesc d;
    d.fills = {Fill::solid({1, 2, 3, 4})};
    d.lines = {Line::solid(20, {5, 6, 7, 8})};
    for (int version : {1, 2, 3}) {
        Movie m = movieWithShape(d, version);
        const auto& t = onlyShape(m).shape.styles[0];
        // Versions 1 and 2 store no alpha, so the 4 and 8 given above are lost and the colours
        // come out opaque.
        std::uint8_t alpha = version >= 3 ? 4 : 255;
        EXPECT_EQ(t.fills[0].color, (Rgba{1, 2, 3, alpha})) << version;
        EXPECT_EQ(t.lines[0].color.a, version >= 3 ? 8 : 255) << version;
    }
}

TEST(Shape, GradientsOfSwf8AndFocalPoint) {
    testing::Matrix gm;
    gm.scaleX = 0.05;
    gm.scaleY = 0.05;
    gm.translateX = 10;
    Fill linear = Fill::gradient(0x10, gm, {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 128}}});
    linear.spread = 1;         // reflect
    linear.interpolation = 1;  // linear RGB
    // 0x13 is the gradient with a focal point, which needs DefineShape4; its spread of 2 reads
    // back as Repeat.
    Fill focal = Fill::gradient(0x13, {}, {{0, {0, 0, 0, 0}}, {128, {1, 1, 1, 1}}, {255, {}}});
    focal.spread = 2;
    focal.focalPoint = -0.5;
    ShapeDesc d;
    d.fills = {linear, focal};
    Movie m = movieWithShape(d, 4);
    const auto& fills = onlyShape(m).shape.styles[0].fills;
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].type, FillType::LinearGradient);
    EXPECT_EQ(fills[0].gradient.spread, SpreadMode::Reflect);
    EXPECT_EQ(fills[0].gradient.interpolation, InterpolationMode::Linear);
    ASSERT_EQ(fills[0].gradient.stops.size(), 2u);
    EXPECT_EQ(fills[0].gradient.stops[1].ratio, 255);
    EXPECT_EQ(fills[0].gradient.stops[1].color, (Rgba{0, 0, 255, 128}));
    // 0.05 * 65536 is 3276.8, so the 16.16 field holds only a near value. The focal point of -0.5
    // is exact in 8.8 and is compared exactly.
    EXPECT_NEAR(fills[0].matrix.scaleX, 0.05, 1e-4);
    EXPECT_EQ(fills[0].matrix.translateX, 10);
    EXPECT_EQ(fills[1].type, FillType::FocalGradient);
    EXPECT_EQ(fills[1].gradient.spread, SpreadMode::Repeat);
    EXPECT_EQ(fills[1].gradient.stops.size(), 3u);
    EXPECT_DOUBLE_EQ(fills[1].gradient.focalPoint, -0.5);
}

TEST(Shape, BitmapFillKinds) {
    ShapeDesc d;
    for (std::uint8_t t : {0x40, 0x41, 0x42, 0x43}) {
        testing::Matrix bm;
        bm.scaleX = 20;
        bm.scaleY = 20;
        // The type byte doubles as the bitmap id. The movie defines no such bitmaps, and parsing
        // still gives no warning: the fill just keeps the id.
        d.fills.push_back(Fill::bitmap(static_cast<std::uint16_t>(t), bm, t));
    }
    Movie m = movieWithShape(d, 2);
    const auto& fills = onlyShape(m).shape.styles[0].fills;
    ASSERT_EQ(fills.size(), 4u);
    EXPECT_EQ(fills[0].type, FillType::RepeatingBitmap);
    EXPECT_EQ(fills[1].type, FillType::ClippedBitmap);
    EXPECT_EQ(fills[2].type, FillType::NonSmoothedRepeatingBitmap);
    EXPECT_EQ(fills[3].type, FillType::NonSmoothedClippedBitmap);
    EXPECT_EQ(fills[3].bitmapId, 0x43);
    EXPECT_DOUBLE_EQ(fills[3].matrix.scaleX, 20.0);
}

TEST(Shape, ExtendedStyleCountsFromDefineShape2) {
    ShapeDesc d;
    for (int i = 0; i < 300; ++i)
        d.fills.push_back(Fill::solid({static_cast<std::uint8_t>(i), 0, 0, 255}));
    d.lines.resize(256);
    // Index 300 is the last fill and 256 the last line. Both are past 255, so the counts need the
    // 16-bit form that follows a 0xFF byte, and each index needs nine bits.
    d.moveStyle(0, 0, 300, 0, 256).lineBy(10, 10);
    Movie m = movieWithShape(d, 2);
    const auto& s = onlyShape(m).shape;
    EXPECT_EQ(s.styles[0].fills.size(), 300u);
    EXPECT_EQ(s.styles[0].lines.size(), 256u);
    EXPECT_EQ(s.records[0].fill0, 300);
    EXPECT_EQ(s.records[0].line, 256);
    EXPECT_EQ(s.styles[0].fills[299].color.r, 299 & 0xFF);
}

TEST(Shape, DefineShape1CountOf255IsNotExtended) {
    // In DefineShape 1 a fill count byte of 0xFF means 255 fills, not "a 16-bit count follows".
    ShapeDesc d;
    // Taken as an extended count, the first fill's bytes 0x00 0x07 would be read as 0x0700, or
    // 1792 fills.
    d.fills.assign(255, Fill::solid({7, 7, 7, 255}));
    Movie m = movieWithShape(d, 1);
    EXPECT_EQ(onlyShape(m).shape.styles[0].fills.size(), 255u);
}

TEST(Shape, LineStyle2WithFillAndMiter) {
    Line miter;
    miter.width = 60;
    miter.color = {1, 2, 3, 4};
    // These are the format's own codes: join 2 reads back as Miter, cap 1 as None and cap 2 as
    // Square.
    miter.join = 2;
    miter.miterLimit = 2.5;
    miter.startCap = 1;
    miter.endCap = 2;
    miter.noHScale = true;
    miter.noClose = true;
    Line filled;
    filled.width = 30;
    filled.hasFill = true;
    filled.fill = Fill::gradient(0x12, {}, {{0, {}}, {255, {255, 255, 255, 255}}});
    filled.pixelHinting = true;
    ShapeDesc d;
    d.lines = {miter, filled};
    Movie m = movieWithShape(d, 4);
    const auto& lines = onlyShape(m).shape.styles[0].lines;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].join, JoinStyle::Miter);
    EXPECT_DOUBLE_EQ(lines[0].miterLimit, 2.5);
    EXPECT_EQ(lines[0].startCap, CapStyle::None);
    EXPECT_EQ(lines[0].endCap, CapStyle::Square);
    EXPECT_TRUE(lines[0].noHScale);
    EXPECT_FALSE(lines[0].noVScale);
    EXPECT_TRUE(lines[0].noClose);
    EXPECT_EQ(lines[0].color, (Rgba{1, 2, 3, 4}));
    // A line stores either a plain colour or a fill, so the optional fill stays empty here.
    EXPECT_FALSE(lines[0].fill);
    ASSERT_TRUE(lines[1].fill);
    EXPECT_EQ(lines[1].fill->type, FillType::RadialGradient);
    EXPECT_TRUE(lines[1].pixelHinting);
    EXPECT_EQ(lines[1].join, JoinStyle::Round);
}

TEST(Shape, NewStyleTablesSwitchTheCurrentTable) {
    ShapeDesc d;
    d.fills = {Fill::solid({1, 0, 0, 255})};
    d.moveStyle(0, 0, 1, 0, -1).lineBy(100, 0);
    d.newStyles({Fill::solid({2, 0, 0, 255}), Fill::solid({3, 0, 0, 255}), Fill::solid({})},
                {Line{}});
    // Indexes now refer to the new table, where 3 is the last fill; the first table has only one.
    d.moveStyle(50, 50, 3, 0, 1).lineBy(0, 100);
    Movie m = movieWithShape(d, 3);
    const auto& s = onlyShape(m).shape;
    ASSERT_EQ(s.styles.size(), 2u);
    EXPECT_EQ(s.styles[1].fills.size(), 3u);
    EXPECT_EQ(s.styles[1].lines.size(), 1u);
    // Two records from the first run, one for the new table and two from the second run: the table
    // arrives as a style change of its own.
    ASSERT_EQ(s.records.size(), 5u);
    EXPECT_TRUE(s.records[2].flags & ShapeRecord::kNewStyles);
    EXPECT_EQ(s.records[2].styleTable, 1);
    // Style bits widen after the new table (3 fills need 2 bits): index 3 must survive.
    EXPECT_EQ(s.records[3].fill0, 3);
    EXPECT_EQ(s.records[3].line, 1);
    // A move is absolute, so y is 50 + 100, wherever the pen stood before.
    EXPECT_EQ(s.records[4].y, 150);
}

TEST(Shape, MissingEndRecordAtTheEndOfTheTagIsAccepted) {
    ShapeDesc d;
    d.fills = {Fill::solid({})};
    d.moveStyle(0, 0, 1, 0, -1).lineBy(8, 0).omitEndRecord();
    Movie m = movieWithShape(d, 1);
    // The move and the line only: padding bits after them must not turn into a record.
    EXPECT_EQ(onlyShape(m).shape.records.size(), 2u);
}

TEST(Shape, DamagedShapeIsDroppedWithAWarningAndTheMovieGoesOn) {
    ShapeDesc d;
    d.fills = {Fill::solid({})};
    Bytes body = testing::defineShape(1, {}, d, 1);
    body[4] = 0x55;  // id (2), empty rectangle (1), fill count (1), then the fill type
    Bytes file = MovieBuilder()
                     .tag(testing::kDefineShape, body)
                     .tag(testing::kDefineShape, testing::defineShape(2, {}, d, 1))
                     .showFrame()
                     .build();
    Movie m = parseMovie(file);
    EXPECT_EQ(m.dictionary.find(1), nullptr);
    EXPECT_NE(m.dictionary.find(2), nullptr);
    // One warning for the damaged tag and none for the good shape after it: the tag's own length
    // says where the next tag begins, however far the damaged body was read.
    ASSERT_EQ(m.warnings.size(), 1u);
    EXPECT_NE(m.warnings[0].message.find("DefineShape"), std::string::npos);
    EXPECT_EQ(m.timeline.frames.size(), 1u);
}

// Edges of every coordinate size and both signs, straight (general, vertical, horizontal) and
// curved, with style changes and a new style table among them. The runs have every length
// from one edge up, so that the records end at every bit position, some within the last
// bytes of the tag, where the bit reads load byte by byte.
TEST(Shape, EdgesOfEverySizeAndEndingAtEveryBitAreReadBack) {
    struct Edge {
        bool curve;
        std::int32_t dx, dy, ax, ay;
    };
    std::vector<Edge> edges;
    for (int bits = 1; bits <= 17; ++bits) {
        // The extremes of a signed field of this width: 3 bits give 3 and -4.
        std::int32_t big = (1 << (bits - 1)) - 1, small = -(1 << (bits - 1));
        edges.push_back({false, big, small, 0, 0});
        // Parity picks the sign, so vertical and horizontal edges meet both signs across the
        // widths. With one bit, big is 0, and this edge has no length but must still come back as
        // a record.
        edges.push_back({false, 0, bits % 2 ? big : small, 0, 0});
        edges.push_back({false, bits % 2 ? small : big, 0, 0, 0});
        if (bits < 17) edges.push_back({true, small, big, -big, bits});
    }
    // There are 67 edges: three straight ones for each of 17 widths and a curve for each of the
    // first 16.
    for (std::size_t count = 1; count <= edges.size(); ++count) {
        SCOPED_TRACE(count);
        ShapeDesc d;
        d.fills = {Fill::solid({1, 2, 3, 255}), Fill::solid({4, 5, 6, 255})};
        d.lines = {Line::solid(20, {0, 0, 0, 255})};
        d.moveStyle(-1000, 2000, 1, 0, 1);
        std::vector<ShapeRecord> expected;
        std::int32_t x = -1000, y = 2000;
        for (std::size_t i = 0; i < count; ++i) {
            const Edge& e = edges[i];
            // count / 2 is below count, so each run gets exactly one new table, two with the
            // first; for a single edge it comes before that edge. The new table has no lines, so
            // the line style must be 0 from there.
            if (i == count / 2) {
                d.newStyles({Fill::solid({7, 8, 9, 255})}, {}).style(1, 0, 0);
                d.style(0, 1, -1);
            }
            ShapeRecord r;
            if (e.curve) {
                d.curveBy(e.dx, e.dy, e.ax, e.ay);
                r.type = ShapeRecord::Type::Curve;
                r.x = x + e.dx;
                r.y = y + e.dy;
                // The control point was taken from the old pen position; the pen now moves to the
                // anchor, where the next edge begins.
                x = r.anchorX = r.x + e.ax;
                y = r.anchorY = r.y + e.ay;
            } else {
                d.lineBy(e.dx, e.dy);
                r.type = ShapeRecord::Type::Line;
                r.x = x += e.dx;
                r.y = y += e.dy;
            }
            expected.push_back(r);
        }
        for (bool withEnd : {true, false}) {
            ShapeDesc shape = d;
            if (!withEnd) shape.omitEndRecord();
            Movie m = movieWithShape(shape, 3);
            std::vector<ShapeRecord> edgesRead;
            for (const ShapeRecord& r : onlyShape(m).shape.records)
                if (r.type != ShapeRecord::Type::StyleChange) edgesRead.push_back(r);
            ASSERT_EQ(edgesRead.size(), expected.size()) << "end record " << withEnd;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(edgesRead[i].type, expected[i].type) << i;
                EXPECT_EQ(edgesRead[i].x, expected[i].x) << i;
                EXPECT_EQ(edgesRead[i].y, expected[i].y) << i;
                // For straight edges both sides hold the default anchor, so the parser must leave
                // it untouched.
                EXPECT_EQ(edgesRead[i].anchorX, expected[i].anchorX) << i;
                EXPECT_EQ(edgesRead[i].anchorY, expected[i].anchorY) << i;
            }
            EXPECT_EQ(onlyShape(m).shape.styles.size(), 2u);
        }
    }
}

// A shape cut short anywhere inside its records either ends where the cut falls (a missing end
// record is accepted), keeping the edges before the cut as they were, or, cut inside an edge,
// is dropped with a warning. The shape after it is read whole either way.
TEST(Shape, ShapeCutAtAnyByteOfItsRecordsKeepsWhatCameBeforeOrIsDropped) {
    ShapeDesc d;
    d.fills = {Fill::solid({1, 2, 3, 255})};
    d.moveStyle(-3000, 3000, 1, 0, -1);
    for (int i = 1; i <= 12; ++i)
        d.lineBy(i * 700, -i * 300).curveBy(-i * 90, i * 40, i, -i * 2000);
    Bytes whole = testing::defineShape(1, {}, d, 3);
    Movie full = movieWithShape(d, 3);
    const std::vector<ShapeRecord>& all = onlyShape(full).shape.records;
    ASSERT_EQ(all.size(), 25u);
    int dropped = 0;
    // id (2), empty rectangle (1), one solid fill (1 + 1 + 4), no lines (1): the records follow.
    for (std::size_t cut = 10; cut < whole.size() - 1; ++cut) {
        SCOPED_TRACE(cut);
        Bytes body(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        Movie m = parseMovie(MovieBuilder()
                                 .tag(testing::kDefineShape3, body)
                                 .tag(testing::kDefineShape3, testing::defineShape(2, {}, d, 3))
                                 .showFrame()
                                 .build());
        const auto* next = m.dictionary.get<ShapeDefinition>(2);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->shape.records.size(), all.size());
        const auto* cutShape = m.dictionary.get<ShapeDefinition>(1);
        if (cutShape == nullptr) {
            ++dropped;
            EXPECT_EQ(m.warnings.size(), 1u);
            continue;
        }
        const std::vector<ShapeRecord>& kept = cutShape->shape.records;
        ASSERT_LT(kept.size(), all.size());
        // The last record kept may be the cut edge's first bits read as a short record.
        for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
            EXPECT_EQ(kept[i].type, all[i].type) << i;
            EXPECT_EQ(kept[i].x, all[i].x) << i;
            EXPECT_EQ(kept[i].y, all[i].y) << i;
            EXPECT_EQ(kept[i].anchorX, all[i].anchorX) << i;
        }
    }
    // Makes sure that at least one cut led to a drop, so that the branch above was really tested.
    EXPECT_GT(dropped, 0);
}

}  // namespace
}  // namespace swf
