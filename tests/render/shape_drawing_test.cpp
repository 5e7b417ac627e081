// Shapes drawn from their records: fill regions, both fill sides, holes, style tables, strokes,
// bitmap fills, quality levels and morphs.

#include <gtest/gtest.h>

#include <map>

#include "shape_records.h"
#include "swf/render/morph_shape.h"
#include "swf/render/prepared_shape.h"

namespace swf::render {
namespace {

using namespace test;

class Bitmaps : public BitmapSource {
  public:
    std::map<std::uint16_t, QImage> images;
    const QImage* bitmap(std::uint16_t id) override {
        auto it = images.find(id);
        return it == images.end() ? nullptr : &it->second;
    }
};

QImage draw(const Shape& shape, QSize size, double zoom = 1.0, Quality q = Quality::High,
            BitmapSource* bitmaps = nullptr, ColorTransform cx = {}) {
    QImage image = blankImage(size.width(), size.height());
    QPainter p(&image);
    p.scale(zoom / kTwips, zoom / kTwips);
    PaintContext context;
    context.quality = q;
    context.colorTransform = cx;
    paintShape(p, prepareShape(shape, false, bitmaps), context);
    return image;
}

const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0);

TEST(ShapeFill, SolidSquareCoversExactlyItsPixels) {
    ShapeMaker s;
    s.fills({solidFill(rgba(255, 0, 0))}).style(-1, 1).rect(10, 5, 30, 25);
    const QImage image = draw(s.shape, {40, 30});
    EXPECT_EQ(countExactly(image, red, image.rect()), 20 * 20);
    EXPECT_EQ(countExactly(image, red, QRect(10, 5, 20, 20)), 20 * 20);
    // The same square traced the other way has its inside on the fill-0 side.
    ShapeMaker back;
    back.fills({solidFill(rgba(255, 0, 0))})
        .style(1, -1)
        .moveTo(10, 5)
        .lineTo(10, 25)
        .lineTo(30, 25)
        .lineTo(30, 5)
        .lineTo(10, 5);
    EXPECT_EQ(draw(back.shape, {40, 30}), image);
}

TEST(ShapeFill, BothSidesOfSharedEdgesAndAHole) {
    // Two squares side by side share one edge drawn once, red on its right-hand side and blue
    // on its left; the red one has a square hole traced with red on its left.
    ShapeMaker s;
    s.fills({solidFill(rgba(255, 0, 0)), solidFill(rgba(0, 0, 255))});
    s.style(0, 1).moveTo(0, 0).lineTo(40, 0);
    s.style(2, 1).lineTo(40, 40);
    s.style(0, 1).lineTo(0, 40).lineTo(0, 0);
    s.style(2, 0).moveTo(40, 40).lineTo(80, 40).lineTo(80, 0).lineTo(40, 0);
    s.style(1, 0).rect(12, 12, 28, 28);
    const QImage image = draw(s.shape, {80, 40});
    EXPECT_EQ(countExactly(image, red, QRect(0, 0, 40, 40)), 40 * 40 - 16 * 16);
    EXPECT_EQ(countExactly(image, 0, QRect(12, 12, 16, 16)), 16 * 16);
    EXPECT_EQ(countExactly(image, blue, QRect(40, 0, 40, 40)), 40 * 40);
}

TEST(ShapeFill, NoBackgroundShowsWhereTwoFillsMeet) {
    // Red left of x 10.5, blue right of it, sharing that edge; on white, the edge column must
    // come out a mix of red and blue with no white in it (white would show as green).
    ShapeMaker s;
    s.fills({solidFill(rgba(255, 0, 0)), solidFill(rgba(0, 0, 255))});
    s.style(0, 1).moveTo(0, 0).lineTo(10.5, 0);
    s.style(2, 1).lineTo(10.5, 10);
    s.style(0, 1).lineTo(0, 10).lineTo(0, 0);
    s.style(2, 0).moveTo(10.5, 10).lineTo(20, 10).lineTo(20, 0).lineTo(10.5, 0);
    for (Quality q : {Quality::Medium, Quality::High}) {
        QImage image = blankImage(20, 10);
        image.fill(Qt::white);
        QPainter p(&image);
        p.scale(1.0 / kTwips, 1.0 / kTwips);
        PaintContext context;
        context.quality = q;
        paintShape(p, prepareShape(s.shape, false, nullptr), context);
        p.end();
        const QRgb edge = image.pixel(10, 5);
        EXPECT_LE(qGreen(edge), 2);
        EXPECT_NEAR(qRed(edge) + qBlue(edge), 255, 3);
        EXPECT_EQ(image.pixel(9, 5), red);
        EXPECT_EQ(image.pixel(11, 5), blue);
    }
}

TEST(ShapeFill, CurvesAndNewStyleTablesDrawInOrder) {
    ShapeMaker s;
    s.fills({solidFill(rgba(255, 0, 0))}).style(-1, 1).rect(0, 0, 40, 40);
    // The second table's style 1 is green and paints over the first group.
    s.newStyles({solidFill(rgba(0, 255, 0))}).style(-1, 1).rect(20, 0, 40, 40);
    // A half disc: a curve bulging left out of a straight edge.
    s.newStyles({solidFill(rgba(0, 0, 255))})
        .style(1, -1)
        .moveTo(60, 0)
        .curveTo(40, 20, 60, 40)
        .lineTo(60, 0);
    const QImage image = draw(s.shape, {70, 40});
    EXPECT_EQ(countExactly(image, red, QRect(0, 0, 20, 40)), 20 * 40);
    EXPECT_EQ(countExactly(image, green, QRect(20, 0, 20, 40)), 20 * 40);
    EXPECT_EQ(image.pixel(56, 20), blue);
    EXPECT_EQ(image.pixel(62, 20), 0u);
    // The curve's tip is at x 50 (half way to the control point).
    EXPECT_EQ(qAlpha(image.pixel(48, 20)), 0);
    EXPECT_EQ(image.pixel(52, 20), blue);
}

TEST(ShapeFill, DamagedStyleIndicesDrawNothing) {
    ShapeMaker s;
    s.fills({solidFill(rgba(255, 0, 0))}).style(-1, 7, 3).rect(0, 0, 10, 10);
    s.style(-1, 1).moveTo(20, 0).lineTo(30, 0).lineTo(30, 10);  // never closed
    const QImage image = draw(s.shape, {40, 20});
    EXPECT_EQ(countExactly(image, red, QRect(0, 0, 10, 10)), 0);
    EXPECT_GT(countExactly(image, red, QRect(20, 0, 10, 10)), 30);  // closed by a guess
}

// Width of the opaque run of a vertical stroke, across its middle row.
int strokeWidthAt(const QImage& image, int row) {
    int n = 0;
    for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, row)) > 0;
    return n;
}

TEST(ShapeStroke, WidthsHairlinesAndNonScalingStrokes) {
    struct Case {
        int widthTwips;
        double zoom;
        bool noScale;
        int expectedPixels;
    };
    const Case cases[] = {
        {100, 1, false, 5}, {100, 2, false, 10},  // scales with the view
        {0, 1, false, 1},   {0, 8, false, 1},     // a hairline stays one pixel
        {4, 1, false, 1},                         // never thinner than a pixel
        {100, 3, true, 5},                        // non-scaling
    };
    for (const auto& c : cases) {
        ShapeMaker s;
        LineStyle l = line(c.widthTwips, rgba(0, 0, 0));
        l.noHScale = l.noVScale = c.noScale;  // the "none" scale mode
        s.lines({l}).style(-1, -1, 1).moveTo(10.5, 2).lineTo(10.5, 18);
        QImage image = blankImage(int(40 * c.zoom), int(40 * c.zoom));
        QPainter p(&image);
        p.scale(c.zoom / kTwips, c.zoom / kTwips);
        PaintContext context;
        context.quality = Quality::Low;  // whole pixels only
        context.stageScale = 1.0 / kTwips;
        paintShape(p, prepareShape(s.shape, false, nullptr), context);
        p.end();
        EXPECT_NEAR(strokeWidthAt(image, int(10 * c.zoom)), c.expectedPixels, 1)
            << "width " << c.widthTwips << " zoom " << c.zoom;
    }
}

TEST(ShapeStroke, StretchedObjectsKeepOneStrokeWidth) {
    // A 40x40 square outline 8 pixels wide, drawn squashed to half its height: its sides and
    // its top keep one width (the average scale's, 5.7), not 8 across and 4 down.
    ShapeMaker s;
    LineStyle l = line(160, rgba(0, 0, 0));
    s.lines({l}).style(-1, -1, 1).rect(10, 20, 50, 60);
    QImage image = blankImage(60, 60);
    QPainter p(&image);
    p.scale(1.0 / kTwips, 0.5 / kTwips);
    PaintContext context;
    context.quality = Quality::Low;
    paintShape(p, prepareShape(s.shape, false, nullptr), context);
    p.end();
    auto run = [&](int x0, int y0, int dx, int dy) {
        int n = 0;
        for (int x = x0, y = y0; x >= 0 && y >= 0 && x < 60 && y < 60; x += dx, y += dy)
            n += qAlpha(image.pixel(x, y)) > 0;
        return n;
    };
    const int across = run(0, 20, 1, 0) / 2;  // both sides on one row
    const int down = run(30, 0, 0, 1) / 2;    // top and bottom in one column
    EXPECT_NEAR(across, 6, 1);
    EXPECT_NEAR(down, 6, 1);
}

TEST(ShapeStroke, CapsAndJoins) {
    auto tipLength = [](CapStyle cap) {
        ShapeMaker s;
        LineStyle l = line(200, rgba(0, 0, 0));  // 10 pixels
        l.startCap = l.endCap = cap;
        s.lines({l}).style(-1, -1, 1).moveTo(20, 20).lineTo(40, 20);
        const QImage image = draw(s.shape, {60, 40});
        int right = 0;
        for (int x = 0; x < 60; ++x)
            if (qAlpha(image.pixel(x, 20)) > 128) right = x;
        return right;
    };
    EXPECT_EQ(tipLength(CapStyle::None), 39);
    EXPECT_EQ(tipLength(CapStyle::Square), 44);
    EXPECT_EQ(tipLength(CapStyle::Round), 44);

    auto cornerCovered = [](JoinStyle join, double limit) {
        ShapeMaker s;
        LineStyle l = line(200, rgba(0, 0, 0));
        l.join = join;
        l.miterLimit = limit;
        s.lines({l}).style(-1, -1, 1).moveTo(10, 30).lineTo(30, 30).lineTo(30, 10);
        return qAlpha(draw(s.shape, {50, 50}).pixel(34, 34)) > 128;  // the outer corner
    };
    EXPECT_TRUE(cornerCovered(JoinStyle::Miter, 3));
    EXPECT_FALSE(cornerCovered(JoinStyle::Bevel, 3));
    EXPECT_FALSE(cornerCovered(JoinStyle::Round, 3));
}

TEST(ShapeStroke, KeptStrokeAreasDrawAsTheStrokerDrawsEachPicture) {
    // A shape kept across pictures keeps the area each stroke covers; every picture of it must
    // be the one stroking afresh gives, byte for byte, whatever the view, pen or colour
    // transform of that picture, and after other views were drawn with the kept area.
    FillStyle gradient;
    gradient.type = FillType::RadialGradient;
    gradient.gradient.stops = {{0, rgba(255, 0, 0)}, {255, rgba(0, 0, 255, 160)}};
    gradient.matrix.scaleX = gradient.matrix.scaleY = 20 * 30 / 32768.0;
    gradient.matrix.translateX = gradient.matrix.translateY = 20 * 20;
    struct Pen {
        int widthTwips;
        CapStyle cap;
        JoinStyle join;
        bool filled;  // a fill-styled line
        int alpha;
    };
    const Pen pens[] = {
        {40, CapStyle::Round, JoinStyle::Round, false, 255},
        {200, CapStyle::Square, JoinStyle::Miter, false, 255},
        {120, CapStyle::None, JoinStyle::Bevel, true, 255},
        {60, CapStyle::Round, JoinStyle::Miter, false, 128},
        {20, CapStyle::Round, JoinStyle::Round, false, 255},  // a pixel wide at zoom 1
    };
    struct View {
        double zoom, degrees;
    };
    const View views[] = {{1, 0}, {0.6, 0}, {1.3, 0}, {2.7, 33}, {0.9, -71}, {1, 0}};
    for (const Pen& pen : pens) {
        LineStyle l = line(pen.widthTwips, rgba(20, 90, 40, pen.alpha));
        l.startCap = l.endCap = pen.cap;
        l.join = pen.join;
        l.miterLimit = 3;
        if (pen.filled) l.fill = gradient;
        ShapeMaker s;
        s.lines({l}).style(-1, -1, 1).moveTo(6, 8).lineTo(30, 5).curveTo(38, 20, 24, 30);
        s.lineTo(8, 34).lineTo(12, 18).moveTo(10, 12).lineTo(26, 12).lineTo(16, 26);
        s.lineTo(10, 12);
        const PreparedShape kept = prepareShape(s.shape, false, nullptr);
        for (const View& v : views) {
            for (const ColorTransform& cx :
                 {ColorTransform{}, ColorTransform{{0.5, 1, 1, 0.7}, {60, 0, 0, 0}}}) {
                auto picture = [&](const PreparedShape& shape) {
                    QImage image = blankImage(120, 120);
                    QPainter p(&image);
                    p.translate(60, 60);
                    p.rotate(v.degrees);
                    p.scale(v.zoom / kTwips, v.zoom / kTwips);
                    p.translate(-20 * kTwips, -20 * kTwips);
                    PaintContext context;
                    context.colorTransform = cx;
                    paintShape(p, shape, context);
                    return image;
                };
                PreparedShape afresh = prepareShape(s.shape, false, nullptr);
                afresh.keepsStrokeAreas = false;
                EXPECT_EQ(picture(kept), picture(afresh))
                    << "width " << pen.widthTwips << " zoom " << v.zoom << " rotated " << v.degrees
                    << (cx.isIdentity() ? "" : " tinted");
            }
        }
        EXPECT_TRUE(kept.items.front().hasStrokeArea) << "width " << pen.widthTwips;
    }
}

TEST(ShapeStroke, FillStyledStrokeUsesItsFill) {
    ShapeMaker s;
    LineStyle l = line(200, rgba(0, 0, 0));
    FillStyle gradient;
    gradient.type = FillType::LinearGradient;
    gradient.gradient.stops = {{0, rgba(255, 0, 0)}, {255, rgba(0, 0, 255)}};
    gradient.matrix.scaleX = gradient.matrix.scaleY = 20 * 40 / 32768.0;
    gradient.matrix.translateX = 20 * 20;
    l.fill = gradient;
    s.lines({l}).style(-1, -1, 1).moveTo(2, 10).lineTo(38, 10);
    const QImage image = draw(s.shape, {40, 20});
    EXPECT_GT(qRed(image.pixel(3, 10)), 200);
    EXPECT_GT(qBlue(image.pixel(37, 10)), 200);
}

TEST(ShapeBitmapFill, RepeatingClippedAndSmoothing) {
    Bitmaps bitmaps;
    QImage checker(2, 2, QImage::Format_ARGB32_Premultiplied);
    checker.setPixel(0, 0, red);
    checker.setPixel(1, 1, red);
    checker.setPixel(1, 0, blue);
    checker.setPixel(0, 1, blue);
    bitmaps.images[5] = checker;

    auto drawFill = [&](FillType type, Quality q) {
        FillStyle f;
        f.type = type;
        f.bitmapId = 5;
        f.matrix.scaleX = f.matrix.scaleY = 20 * 4;  // each bitmap pixel 4 screen pixels
        ShapeMaker s;
        s.fills({f}).style(-1, 1).rect(0, 0, 32, 16);
        return draw(s.shape, {32, 16}, 1.0, q, &bitmaps);
    };
    const QImage repeating = drawFill(FillType::NonSmoothedRepeatingBitmap, Quality::High);
    for (int cell = 0; cell < 8; ++cell) {
        const QRgb expect = cell % 2 == 0 ? red : blue;
        EXPECT_EQ(repeating.pixel(cell * 4 + 1, 1), expect) << "cell " << cell;
        EXPECT_EQ(repeating.pixel(cell * 4 + 2, 5), cell % 2 ? red : blue) << "cell " << cell;
    }
    // A clipped bitmap shows its edge pixels past its edge, all the way, instead of starting
    // again.
    const QImage clipped = drawFill(FillType::NonSmoothedClippedBitmap, Quality::High);
    EXPECT_EQ(clipped.pixel(5, 1), blue);
    EXPECT_EQ(clipped.pixel(9, 1), blue);
    EXPECT_EQ(clipped.pixel(31, 1), blue);
    EXPECT_EQ(clipped.pixel(5, 9), red);
    EXPECT_EQ(clipped.pixel(1, 9), blue);
    EXPECT_EQ(clipped.pixel(1, 15), blue);
    EXPECT_EQ(clipped.pixel(31, 15), red);
    // Smoothing blends neighbouring bitmap pixels at high quality only.
    auto blended = [](const QImage& im) {
        return qRed(im.pixel(4, 1)) > 20 && qBlue(im.pixel(4, 1)) > 20;
    };
    EXPECT_TRUE(blended(drawFill(FillType::RepeatingBitmap, Quality::High)));
    EXPECT_FALSE(blended(drawFill(FillType::RepeatingBitmap, Quality::Medium)));
    EXPECT_FALSE(blended(drawFill(FillType::NonSmoothedRepeatingBitmap, Quality::High)));

    // A colour transform tints the bitmap's pixels.
    const auto noRed = ColorTransform::fromFixed({0, 256, 256, 256}, {0, 0, 0, 0});
    FillStyle f;
    f.type = FillType::NonSmoothedRepeatingBitmap;
    f.bitmapId = 5;
    f.matrix.scaleX = f.matrix.scaleY = 20 * 4;
    ShapeMaker s;
    s.fills({f}).style(-1, 1).rect(0, 0, 8, 8);
    const QImage tinted = draw(s.shape, {8, 8}, 1.0, Quality::High, &bitmaps, noRed);
    EXPECT_EQ(tinted.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(tinted.pixel(5, 1), blue);
    // A missing bitmap draws nothing (and is counted).
    f.bitmapId = 6;
    ShapeMaker m;
    m.fills({f}).style(-1, 1).rect(0, 0, 8, 8);
    EXPECT_EQ(prepareShape(m.shape, false, &bitmaps).missingBitmaps, 1);
    EXPECT_EQ(countExactly(draw(m.shape, {8, 8}, 1, Quality::High, &bitmaps), 0, QRect(0, 0, 8, 8)),
              64);
}

TEST(ShapeQuality, OnlyLowQualityDrawsHardEdges) {
    ShapeMaker s;
    s.fills({solidFill(rgba(0, 0, 0))}).style(-1, 1).rect(4.5, 4.5, 15.5, 15.5);
    auto edgeAlpha = [&](Quality q) { return qAlpha(draw(s.shape, {20, 20}, 1, q).pixel(4, 10)); };
    const int low = edgeAlpha(Quality::Low);
    EXPECT_TRUE(low == 0 || low == 255);
    EXPECT_NEAR(edgeAlpha(Quality::Medium), 128, 20);
    EXPECT_NEAR(edgeAlpha(Quality::High), 128, 20);
}

TEST(ShapeColour, ColourTransformAppliesToSolidFills) {
    ShapeMaker s;
    s.fills({solidFill(rgba(200, 100, 50))}).style(-1, 1).rect(0, 0, 4, 4);
    const auto cx = ColorTransform::fromFixed({128, 256, 256, 128}, {0, 20, 0, 0});
    const QImage image = draw(s.shape, {4, 4}, 1, Quality::High, nullptr, cx);
    const QColor c = image.pixelColor(1, 1);
    EXPECT_NEAR(c.red(), 100, 1);
    EXPECT_NEAR(c.green(), 120, 1);
    EXPECT_NEAR(c.blue(), 50, 1);
    EXPECT_NEAR(c.alpha(), 128, 1);
}

MorphShapeDefinition squareToWideSquare() {
    // Start: red square 0..20; end: blue rectangle 0..60 x 0..20 reached through a curve on
    // its right side.
    MorphShapeDefinition m;
    MorphFillStyle fill;
    fill.start = solidFill(rgba(255, 0, 0));
    fill.end = solidFill(rgba(0, 0, 255));
    m.fills = {fill};
    ShapeMaker a;
    a.style(-1, 1).moveTo(0, 0).lineTo(20, 0).lineTo(20, 20).lineTo(0, 20).lineTo(0, 0);
    ShapeMaker b;
    b.moveTo(0, 0).lineTo(60, 0).curveTo(60, 10, 60, 20).lineTo(0, 20).lineTo(0, 0);
    m.startEdges = a.shape;
    m.endEdges = b.shape;
    m.startEdges.styles.clear();
    m.endEdges.styles.clear();
    return m;
}

TEST(Morph, RatiosMixShapeAndColour) {
    const MorphShapeDefinition m = squareToWideSquare();
    struct Case {
        std::uint16_t ratio;
        int right;  // last covered column
        QRgb color;
    };
    const Case cases[] = {
        {0, 19, qRgb(255, 0, 0)}, {32768, 39, qRgb(128, 0, 127)}, {65535, 59, qRgb(0, 0, 255)}};
    for (const auto& c : cases) {
        const QImage image = draw(interpolateMorph(m, c.ratio), {70, 20});
        int right = -1;
        for (int x = 0; x < 70; ++x)
            if (qAlpha(image.pixel(x, 10)) == 255) right = x;
        EXPECT_EQ(right, c.right) << "ratio " << c.ratio;
        const QRgb mid = image.pixel(5, 10);
        EXPECT_NEAR(qRed(mid), qRed(c.color), 1);
        EXPECT_NEAR(qBlue(mid), qBlue(c.color), 1);
    }
}

TEST(Morph, MismatchedEdgeCountsStopAtWhatPairs) {
    MorphShapeDefinition m = squareToWideSquare();
    m.endEdges.records.resize(2);
    const Shape half = interpolateMorph(m, 30000);
    int edges = 0;
    for (const auto& r : half.records) edges += r.type != ShapeRecord::Type::StyleChange;
    EXPECT_EQ(edges, 1);
    draw(half, {70, 20});  // and draws without trouble
}

}  // namespace
}  // namespace swf::render
