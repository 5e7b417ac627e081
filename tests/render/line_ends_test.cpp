// The ends of strokes: a cap style for each end of a line, noClose, and pixel hinting.

#include <gtest/gtest.h>

#include "shape_records.h"
#include "swf/render/prepared_shape.h"

namespace swf::render {
namespace {

using namespace test;

QImage drawStroke(const LineStyle& l, void (*trace)(ShapeMaker&), QSize size) {
    ShapeMaker s;
    s.lines({l}).style(-1, -1, 1);
    trace(s);
    QImage image = blankImage(size.width(), size.height());
    QPainter p(&image);
    p.scale(1.0 / kTwips, 1.0 / kTwips);
    PaintContext context;
    context.quality = Quality::High;
    paintShape(p, prepareShape(s.shape, false, nullptr), context);
    return image;
}

bool covered(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y)) > 128;
}

TEST(LineEnds, EachEndHasItsOwnCap) {
    // A 10-pixel line from x 20 to 40 along y 20.
    struct Case {
        CapStyle start, end;
        int left, right;   // the stroke's extent along its middle
        bool startCorner;  // (16, 16): inside a square cap, outside a round one
    };
    const Case cases[] = {
        {CapStyle::None, CapStyle::Round, 20, 44, false},
        {CapStyle::Round, CapStyle::None, 15, 39, false},
        {CapStyle::Square, CapStyle::None, 15, 39, true},
        {CapStyle::None, CapStyle::Square, 20, 44, false},
        {CapStyle::Square, CapStyle::Round, 15, 44, true},
    };
    for (const Case& c : cases) {
        LineStyle l = line(200, rgba(0, 0, 0));
        l.startCap = c.start;
        l.endCap = c.end;
        const QImage image =
            drawStroke(l, [](ShapeMaker& s) { s.moveTo(20, 20).lineTo(40, 20); }, {60, 40});
        int left = -1, right = -1;
        for (int x = 0; x < 60; ++x) {
            if (!covered(image, x, 20)) continue;
            if (left < 0) left = x;
            right = x;
        }
        const int caseNumber = int(&c - cases);
        EXPECT_EQ(left, c.left) << caseNumber;
        EXPECT_EQ(right, c.right) << caseNumber;
        EXPECT_EQ(covered(image, 15, 15), c.startCorner) << caseNumber;
        // Nothing covered twice: a translucent line would show it, the caps meet the line.
        EXPECT_TRUE(covered(image, c.start == CapStyle::None ? 21 : 17, 20)) << caseNumber;
    }
}

TEST(LineEnds, TranslucentCapsDoNotDarkenTheLine) {
    LineStyle l = line(200, rgba(0, 0, 0, 128));
    l.startCap = CapStyle::Round;
    l.endCap = CapStyle::Square;
    const QImage image =
        drawStroke(l, [](ShapeMaker& s) { s.moveTo(20, 20).lineTo(40, 20); }, {60, 40});
    const int middle = qAlpha(image.pixel(30, 20));
    EXPECT_NEAR(qAlpha(image.pixel(41, 20)), middle, 2);  // in the square cap
    EXPECT_NEAR(qAlpha(image.pixel(18, 20)), middle, 2);  // in the round cap
}

TEST(LineEnds, NoCloseGivesALineBackToItsStartCapsInsteadOfAJoin) {
    // A 10-pixel outline of the square 20..40 starting and ending at its top left corner,
    // mitred: the corner's outer square (15..20) is covered only by a join or square caps.
    struct Case {
        bool noClose;
        CapStyle cap;
        bool corner, cornerEdge;  // pixels (17, 17) and (15, 15)
    };
    const Case cases[] = {
        {false, CapStyle::None, true, true},
        {true, CapStyle::None, false, false},
        {true, CapStyle::Square, true, true},
        {true, CapStyle::Round, true, false},
    };
    for (const Case& c : cases) {
        const int caseNumber = int(&c - cases);
        LineStyle l = line(200, rgba(0, 0, 0));
        l.join = JoinStyle::Miter;
        l.startCap = l.endCap = c.cap;
        l.noClose = c.noClose;
        const QImage image = drawStroke(l, [](ShapeMaker& s) { s.rect(20, 20, 40, 40); }, {60, 60});
        EXPECT_EQ(covered(image, 17, 17), c.corner) << caseNumber;
        EXPECT_EQ(covered(image, 15, 15), c.cornerEdge) << caseNumber;
        // The other corners are joined either way.
        EXPECT_TRUE(covered(image, 42, 42)) << caseNumber;
        EXPECT_TRUE(covered(image, 15, 42)) << caseNumber;
    }
}

TEST(LineEnds, PixelHintingPutsAThinLineOnWholePixels) {
    // A 1-pixel line along y 20.3: across rows 19 and 20 unhinted, on row 20 alone hinted.
    for (const bool hinting : {false, true}) {
        LineStyle l = line(20, rgba(0, 0, 0));
        l.pixelHinting = hinting;
        const QImage image =
            drawStroke(l, [](ShapeMaker& s) { s.moveTo(10, 20.3).lineTo(50, 20.3); }, {60, 40});
        const int row20 = qAlpha(image.pixel(30, 20)), row19 = qAlpha(image.pixel(30, 19));
        if (hinting) {
            EXPECT_EQ(row20, 255);
            EXPECT_EQ(row19, 0);
        } else {
            EXPECT_LT(row20, 240);
            EXPECT_GT(row19 + qAlpha(image.pixel(30, 21)), 20);
        }
    }
}

}  // namespace
}  // namespace swf::render
