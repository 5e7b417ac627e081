// The movie clip drawing API, by the pictures scripts make and what they trace.

#include <gtest/gtest.h>

#include <cmath>

#include "scripted_scene.h"

namespace swf::testing {
namespace {

const QColor kWhite(255, 255, 255), kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255);

// A square of 40 pixels at (10, 10) in clip `d`, its fill closed by endFill.
const char* kSquare = R"(
    _root.createEmptyMovieClip("d", 1);
    d.beginFill(0xFF0000);
    d.moveTo(10, 10);
    d.lineTo(50, 10);
    d.lineTo(50, 50);
    d.lineTo(10, 50);
    d.endFill();
)";

TEST(DrawingApi, FillIsClosedAndDrawnInTheClipsSpace) {
    ScriptedScene scene(std::string(kSquare) + "d._x = 20; d._y = 5;");
    const QImage image = scene.render();
    EXPECT_TRUE(near(at(image, 50, 35), kRed));
    EXPECT_TRUE(near(at(image, 31, 16), kRed));
    EXPECT_TRUE(near(at(image, 69, 54), kRed));
    EXPECT_TRUE(near(at(image, 28, 35), kWhite));  // left of the moved square
    EXPECT_TRUE(near(at(image, 50, 57), kWhite));
    EXPECT_TRUE(scene.warnings().empty());
}

TEST(DrawingApi, FillAlphaAndColourTransformOfTheClip) {
    ScriptedScene half(R"(
        _root.createEmptyMovieClip("d", 1);
        d.beginFill(0xFF0000, 50);
        d.lineTo(100, 0); d.lineTo(100, 100); d.lineTo(0, 100);
        d.endFill();
    )");
    EXPECT_TRUE(near(at(half.render(), 50, 50), QColor(255, 127, 127), 3));
    ScriptedScene faded(std::string(kSquare) + "d._alpha = 25;");
    EXPECT_TRUE(near(at(faded.render(), 30, 30), QColor(255, 191, 191), 3));
}

TEST(DrawingApi, StrokesByThicknessAndHairline) {
    ScriptedScene scene(R"(
        _root.createEmptyMovieClip("d", 1);
        d.lineStyle(10, 0x0000FF, 100);
        d.moveTo(10, 20); d.lineTo(90, 20);
        d.lineStyle(0, 0x00FF00);
        d.moveTo(10, 30); d.lineTo(90, 30);
        d._xscale = 300; d._yscale = 300;
    )");
    const QImage image = scene.render(Renderer::Quality::Low);
    // The thick line is scaled with the clip: 30 pixels high around y = 60.
    EXPECT_TRUE(near(at(image, 50, 47), kBlue));
    EXPECT_TRUE(near(at(image, 50, 73), kBlue));
    EXPECT_TRUE(near(at(image, 50, 43), kWhite));
    // The hairline stays one pixel at any scale.
    int green = 0;
    for (int y = 80; y < 100; ++y) green += near(at(image, 50, y), kGreen) ? 1 : 0;
    EXPECT_EQ(green, 1);
}

TEST(DrawingApi, CapsJoinsAndLineGradient) {
    // A thick line with square caps reaches past its ends; round caps do too, none stop.
    ScriptedScene scene(R"(
        _root.createEmptyMovieClip("d", 1);
        d.lineStyle(20, 0x000000, 100, false, "normal", "square", "miter", 3);
        d.moveTo(30, 20); d.lineTo(70, 20);
        d.lineStyle(20, 0x000000, 100, false, "normal", "none");
        d.moveTo(30, 60); d.lineTo(70, 60);
    )");
    const QImage image = scene.render(Renderer::Quality::Low);
    EXPECT_TRUE(near(at(image, 25, 20), Qt::black));
    EXPECT_TRUE(near(at(image, 25, 60), kWhite));
    EXPECT_TRUE(near(at(image, 31, 60), Qt::black));

    ScriptedScene gradient(R"(
        _root.createEmptyMovieClip("d", 1);
        d.lineStyle(20, 0);
        d.lineGradientStyle("linear", [0xFF0000, 0x0000FF], [100, 100], [0, 255],
                            {matrixType: "box", x: 0, y: 0, w: 100, h: 100, r: 0});
        d.moveTo(0, 50); d.lineTo(100, 50);
    )");
    const QImage stroke = gradient.render();
    EXPECT_TRUE(near(at(stroke, 1, 50), kRed, 12));
    EXPECT_TRUE(near(at(stroke, 98, 50), kBlue, 12));
    EXPECT_TRUE(near(at(stroke, 50, 50), QColor(128, 0, 127), 12));
}

TEST(DrawingApi, LaterFillsCoverEarlierLinesAndDrawingLiesUnderChildren) {
    ScriptedScene scene(R"(
        _root.createEmptyMovieClip("d", 1);
        d.lineStyle(10, 0x0000FF);
        d.moveTo(0, 50); d.lineTo(100, 50);
        d.lineStyle();
        d.beginFill(0xFF0000);
        d.moveTo(40, 0); d.lineTo(60, 0); d.lineTo(60, 100); d.lineTo(40, 100);
        d.endFill();
        // A child made before the parent draws more still shows over it.
        d.createEmptyMovieClip("child", 1);
        d.child.beginFill(0x00FF00);
        d.child.moveTo(0, 80); d.child.lineTo(100, 80); d.child.lineTo(100, 90);
        d.child.lineTo(0, 90);
        d.child.endFill();
        d.beginFill(0x000000);
        d.moveTo(0, 85); d.lineTo(20, 85); d.lineTo(20, 100); d.lineTo(0, 100);
        d.endFill();
    )");
    const QImage image = scene.render(Renderer::Quality::Low);
    EXPECT_TRUE(near(at(image, 50, 50), kRed));    // the fill over the line drawn before it
    EXPECT_TRUE(near(at(image, 20, 50), kBlue));   // the line beside it
    EXPECT_TRUE(near(at(image, 10, 87), kGreen));  // the child over its parent's drawing
    EXPECT_TRUE(near(at(image, 10, 95), Qt::black));
}

TEST(DrawingApi, EveryLineOfAFillIsOverItAndOddEvenHoles) {
    // A five-pointed star drawn in one contour has a hole in its middle (even-odd), and the
    // line drawn during the fill shows over the fill.
    ScriptedScene scene(R"(
        _root.createEmptyMovieClip("d", 1);
        d.beginFill(0xFF0000);
        d.lineStyle(2, 0x0000FF);
        var points = [[50, 5], [77, 90], [5, 35], [95, 35], [23, 90]];
        d.moveTo(50, 5);
        for (var i = 1; i <= 5; i++) {
            var p = points[i % 5];
            d.lineTo(p[0], p[1]);
        }
        d.endFill();
    )");
    const QImage image = scene.render(Renderer::Quality::Low);
    EXPECT_TRUE(near(at(image, 50, 50), kWhite));  // the middle
    EXPECT_TRUE(near(at(image, 50, 20), kRed));    // a point
    EXPECT_TRUE(near(at(image, 50, 35), kBlue));   // on the line across
}

TEST(DrawingApi, CurvesAndTheirBounds) {
    ScriptedScene scene(R"(
        _root.createEmptyMovieClip("d", 1);
        d.beginFill(0x0000FF);
        d.moveTo(10, 80);
        d.curveTo(50, 0, 90, 80);
        d.endFill();
        var b = d.getBounds(d);
        trace(b.xMin + " " + b.xMax + " " + b.yMin + " " + b.yMax);
        trace(d._width + " " + d._height);
    )");
    // The curve turns at y = 40, halfway to its control point.
    EXPECT_EQ(scene.traced(), "10 90 40 80\n80 40\n");
    const QImage image = scene.render();
    EXPECT_TRUE(near(at(image, 50, 45), kBlue));
    EXPECT_TRUE(near(at(image, 50, 35), kWhite));
    EXPECT_TRUE(near(at(image, 15, 60), kWhite));  // outside the arch
}

TEST(DrawingApi, BoundsCountHalfTheLineAndHitTestsSeeTheDrawing) {
    ScriptedScene scene(R"(
        _root.createEmptyMovieClip("d", 1);
        d.lineStyle(10, 0);
        d.moveTo(0, 0); d.lineTo(40, 0); d.lineTo(40, 20);
        d._x = 30; d._y = 30;
        var b = d.getBounds(_root);
        trace(b.xMin + " " + b.xMax + " " + b.yMin + " " + b.yMax);
        var r = d.getRect(_root);
        trace(r.xMin + " " + r.xMax + " " + r.yMin + " " + r.yMax);
        trace(d._width + "x" + d._height);
        trace(d.hitTest(60, 40) + " " + d.hitTest(20, 20));
        d.clear();
        trace(d._width + " " + d.hitTest(60, 40));
        d.lineTo(10, 10);
        trace(d._width);
    )");
    // After clear the line style is gone too: the last lineTo draws nothing.
    EXPECT_EQ(scene.traced(), "25 75 25 55\n30 70 30 50\n50x30\ntrue false\n0 false\n0\n");
}

TEST(DrawingApi, ClearLeavesAnEmptyPictureAndDrawingAgainShows) {
    ScriptedScene scene(std::string(kSquare) + "d.clear();");
    EXPECT_TRUE(near(at(scene.render(), 30, 30), kWhite));
    ScriptedScene again(std::string(kSquare) +
                        "d.clear(); d.beginFill(0x00FF00); d.moveTo(0, 0); d.lineTo(20, 0);"
                        "d.lineTo(20, 20); d.lineTo(0, 20); d.endFill();");
    const QImage image = again.render();
    EXPECT_TRUE(near(at(image, 10, 10), kGreen));
    EXPECT_TRUE(near(at(image, 30, 30), kWhite));
}

TEST(DrawingApi, RedrawnEveryFrameShowsTheNewestDrawing) {
    ScriptedScene scene(R"(
        _root.createEmptyMovieClip("d", 1);
        var n = 0;
        d.onEnterFrame = function() {
            n++;
            this.clear();
            this.beginFill(0xFF0000);
            this.moveTo(n * 20, 0); this.lineTo(n * 20 + 10, 0);
            this.lineTo(n * 20 + 10, 10); this.lineTo(n * 20, 10);
            this.endFill();
        };
    )");
    scene.advance(1);
    QImage image = scene.render();
    EXPECT_TRUE(near(at(image, 25, 5), kRed));
    scene.advance(2);
    image = scene.render();
    EXPECT_TRUE(near(at(image, 25, 5), kWhite));
    EXPECT_TRUE(near(at(image, 65, 5), kRed));
}

// A gradient from red at the left to blue at the right of the stage, by each matrix form; all
// draw the same picture.
TEST(DrawingApi, GradientMatrixForms) {
    const char* forms[] = {
        R"({matrixType: "box", x: 0, y: 0, w: 100, h: 100, r: 0})",
        R"({a: 100, b: 0, c: 0, d: 0, e: 100, f: 0, g: 50, h: 50, i: 1})",
        R"({a: 100 / 1638.4, b: 0, c: 0, d: 100 / 1638.4, tx: 50, ty: 50})",
    };
    QImage first;
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        ScriptedScene scene(std::string(R"(
            _root.createEmptyMovieClip("d", 1);
            d.beginGradientFill("linear", [0xFF0000, 0x0000FF], [100, 100], [0, 255], )") +
                            form + R"();
            d.lineTo(100, 0); d.lineTo(100, 100); d.lineTo(0, 100);
            d.endFill();
        )");
        const QImage image = scene.render();
        EXPECT_TRUE(near(at(image, 0, 50), kRed, 6));
        EXPECT_TRUE(near(at(image, 99, 50), kBlue, 6));
        EXPECT_TRUE(near(at(image, 50, 10), QColor(128, 0, 127), 6));
        EXPECT_TRUE(near(at(image, 25, 90), QColor(191, 0, 64), 6));
        if (first.isNull()) {
            first = image;
        } else {
            EXPECT_LE(largestDifference(first, image), 2);
        }
    }
}

TEST(DrawingApi, RadialFocalSpreadAndRotatedGradients) {
    auto fill = [](const std::string& args) {
        return ScriptedScene(R"(
            _root.createEmptyMovieClip("d", 1);
            d.beginGradientFill()" +
                             args + R"();
            d.lineTo(100, 0); d.lineTo(100, 100); d.lineTo(0, 100);
            d.endFill();
        )")
            .render();
    };
    const std::string colors = R"([0xFF0000, 0x0000FF], [100, 100], [0, 255], )";
    // Radial: red in the middle of the box, blue at its edge and beyond.
    const QImage radial =
        fill("\"radial\", " + colors + R"({matrixType: "box", x: 0, y: 0, w: 100, h: 100, r: 0})");
    EXPECT_TRUE(near(at(radial, 50, 50), kRed, 10));
    EXPECT_TRUE(near(at(radial, 2, 50), kBlue, 14));
    EXPECT_TRUE(near(at(radial, 5, 5), kBlue, 6));
    // A focal point at 0.8 moves the red towards the right.
    const QImage focal =
        fill("\"radial\", " + colors +
             R"({matrixType: "box", x: 0, y: 0, w: 100, h: 100, r: 0}, "pad", "RGB", 0.8)");
    EXPECT_TRUE(near(at(focal, 88, 50), kRed, 40));
    EXPECT_GT(qBlue(focal.pixel(20, 50)), 128);
    // Rotated a quarter turn: red at the top, blue at the bottom.
    const QImage down = fill("\"linear\", " + colors +
                             R"({matrixType: "box", x: 0, y: 0, w: 100, h: 100, r: Math.PI / 2})");
    EXPECT_TRUE(near(at(down, 50, 0), kRed, 6));
    EXPECT_TRUE(near(at(down, 50, 99), kBlue, 6));
    // Over half the stage, reflected: blue in the middle, red again at the right.
    const QImage reflect =
        fill("\"linear\", " + colors +
             R"({matrixType: "box", x: 0, y: 0, w: 50, h: 100, r: 0}, "reflect")");
    EXPECT_TRUE(near(at(reflect, 50, 50), kBlue, 10));
    EXPECT_TRUE(near(at(reflect, 99, 50), kRed, 10));
    // Alphas take effect, and a gradient without its arrays starts no fill.
    const QImage clear = fill(
        R"("linear", [0xFF0000, 0xFF0000], [0, 0], [0, 255], {matrixType: "box", x: 0, y: 0, w: 100, h: 100, r: 0})");
    EXPECT_TRUE(near(at(clear, 50, 50), kWhite));
    const QImage none = fill(R"("linear", 0xFF0000)");
    EXPECT_TRUE(near(at(none, 50, 50), kWhite));
}

TEST(DrawingApi, ScaleModesKeepTheThicknessAlongTheAxesTheyName) {
    // A horizontal line 2 pixels thick in a clip stretched 3 times vertically: its thickness
    // follows the vertical scale unless the mode leaves it out.
    struct Case {
        const char* mode;
        double rows;
    };
    const Case cases[] = {
        {"normal", 2 * std::sqrt(3.0)}, {"none", 2}, {"vertical", 2}, {"horizontal", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ScriptedScene scene(std::string("_root.createEmptyMovieClip('c', 1); c._yscale = 300;"
                                        "c.lineStyle(2, 0x000000, 100, false, '") +
                            c.mode + "'); c.moveTo(10, 10); c.lineTo(90, 10);");
        const QImage image = scene.render();
        double dark = 0;
        for (int y = 0; y < 60; ++y) dark += 1 - QColor(image.pixel(50, y)).lightnessF();
        EXPECT_NEAR(dark, c.rows, 0.35);
    }
}

}  // namespace
}  // namespace swf::testing
