// How a clip shows its content: nine-slice scaling (scale9Grid and DefineScalingGrid),
// scrollRect and opaqueBackground, set by scripts and by the timeline.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "scripted_scene.h"

namespace swf::testing {
namespace {

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kWhite(255, 255, 255);

// A clip `name` at `depth` holding a 40-pixel red square with a blue centre from 10 to 30.
std::string framedSquare(const std::string& name, int depth) {
    const std::string c = name + ".";
    auto rect = [&](const char* color, int x0, int x1) {
        const std::string a = std::to_string(x0), b = std::to_string(x1);
        return c + "beginFill(" + color + ");" + c + "moveTo(" + a + "," + a + ");" + c +
               "lineTo(" + b + "," + a + ");" + c + "lineTo(" + b + "," + b + ");" + c + "lineTo(" +
               a + "," + b + ");" + c + "endFill();";
    };
    return "_root.createEmptyMovieClip('" + name + "', " + std::to_string(depth) + ");" +
           rect("0xFF0000", 0, 40) + rect("0x0000FF", 10, 30);
}

// Where the blue centre of the framed square shows along one axis, in pixels from the clip's
// origin, when the clip is scaled by `scale`: with a grid on the centre the red corners keep
// their 10 pixels (sharing what there is when they do not fit), without one everything scales.
struct Span {
    double from, to;
};
Span blueSpan(double scale, bool grid) {
    if (!grid) return {10 * scale, 30 * scale};
    const double width = 40 * scale;
    if (width <= 20) return {width / 2, width / 2};
    return {10, width - 10};
}

// Every pixel along the row and the column through the square's middle is blue inside the
// span, red elsewhere inside the square and white outside (pixels next to an edge are left out
// for their anti-aliasing).
void expectSpans(const QImage& image, double scaleX, double scaleY, bool grid) {
    const Span sx = blueSpan(scaleX, grid), sy = blueSpan(scaleY, grid);
    const int w = int(40 * scaleX), h = int(40 * scaleY);
    auto expected = [](double p, const Span& s, int size) {
        if (p > size) return kWhite;
        return p > s.from && p < s.to ? kBlue : kRed;
    };
    auto nearEdge = [](double p, const Span& s, int size) {
        for (double e : {s.from, s.to, double(size), 0.0})
            if (std::abs(p - e) < 1.5) return true;
        return false;
    };
    const int midY = int((sy.from + sy.to) / 2), midX = int((sx.from + sx.to) / 2);
    for (int x = 0; x < image.width(); ++x) {
        const double p = x + 0.5;
        if (nearEdge(p, sx, w) || midY >= h) continue;
        const QColor want = sy.to > sy.from ? expected(p, sx, w) : (p > w ? kWhite : kRed);
        EXPECT_TRUE(near(at(image, x, midY), want)) << "x " << x << " row " << midY;
    }
    for (int y = 0; y < image.height(); ++y) {
        const double p = y + 0.5;
        if (nearEdge(p, sy, h) || midX >= w) continue;
        const QColor want = sx.to > sx.from ? expected(p, sy, h) : (p > h ? kWhite : kRed);
        EXPECT_TRUE(near(at(image, midX, y), want)) << "y " << y << " column " << midX;
    }
}

TEST(ClipView, Scale9GridKeepsTheCornersAsTheClipScales) {
    struct Case {
        double scaleX, scaleY;
    };
    for (const Case& c : {Case{2, 2}, Case{2.5, 1}, Case{1, 0.75}, Case{0.4, 3}}) {
        SCOPED_TRACE(std::to_string(c.scaleX) + " x " + std::to_string(c.scaleY));
        const std::string scale = "c._xscale = " + std::to_string(c.scaleX * 100) +
                                  "; c._yscale = " + std::to_string(c.scaleY * 100) + ";";
        ScriptedScene sliced(framedSquare("c", 1) + scale +
                                 "c.scale9Grid = new flash.geom.Rectangle(10, 10, 20, 20);",
                             130, 130);
        expectSpans(sliced.render(), c.scaleX, c.scaleY, true);
        ScriptedScene plain(framedSquare("c", 1) + scale, 130, 130);
        expectSpans(plain.render(), c.scaleX, c.scaleY, false);
    }
}

TEST(ClipView, Scale9GridIsReadAsACopyAndUndefinedTakesItAway) {
    ScriptedScene scene(framedSquare("c", 1) + R"(
        trace(c.scale9Grid);
        c.scale9Grid = new flash.geom.Rectangle(10, 10, 20, 20);
        var r = c.scale9Grid;
        trace((r instanceof flash.geom.Rectangle) + " " + r);
        r.x = 0;
        trace(c.scale9Grid.x);
        c._xscale = 200; c._yscale = 200;
    )",
                        100, 100);
    EXPECT_EQ(scene.traced(), "undefined\ntrue (x=10, y=10, w=20, h=20)\n10\n");
    expectSpans(scene.render(), 2, 2, true);
    ScriptedScene cleared(framedSquare("c", 1) +
                              "c.scale9Grid = new flash.geom.Rectangle(10, 10, 20, 20);"
                              "c.scale9Grid = undefined; trace(c.scale9Grid);"
                              "c._xscale = 200; c._yscale = 200;",
                          100, 100);
    EXPECT_EQ(cleared.traced(), "undefined\n");
    expectSpans(cleared.render(), 2, 2, false);
}

// A sprite of two shapes (the red square and the blue centre placed inside it) with a
// DefineScalingGrid on the sprite's id, placed by the timeline at twice its size.
TEST(ClipView, ADefinedScalingGridSlicesTheSpritesShapes) {
    Place placed;
    placed.depth = 1;
    placed.characterId = 3;
    placed.hasMatrix = true;
    placed.matrix.scaleX = 2;
    placed.matrix.scaleY = 1.5;
    placed.name = "s";
    Place inner;
    inner.depth = 2;
    inner.characterId = 2;
    inner.hasMatrix = true;
    inner.matrix.translateX = inner.matrix.translateY = 200;
    BitWriter grid;
    grid.u16(3);
    writeRect(grid, {200, 600, 200, 600});
    const std::vector<Tag> tags = {
        rectShapeTag(1, 800, 800, {255, 0, 0, 255}),
        rectShapeTag(2, 400, 400, {0, 0, 255, 255}),
        spriteTag(3, {{placeTag(1, 1), placeTag(inner)}}),
        {kDefineScalingGrid, grid.data()},
        placeTag(placed),
    };
    ScriptedScene scene("trace(s.scale9Grid);", 100, 100, tags);
    EXPECT_EQ(scene.traced(), "(x=10, y=10, w=20, h=20)\n");
    expectSpans(scene.render(), 2, 1.5, true);
    EXPECT_TRUE(scene.warnings().lines().empty());
}

TEST(ClipView, ScrollRectShowsOnlyItsPartOfTheContentAtTheClipsOrigin) {
    ScriptedScene scene(framedSquare("c", 1) + R"(
        c._x = 20; c._y = 20;
        trace(c.scrollRect + " " + c.hitTest(45, 45, true));
        c.scrollRect = new flash.geom.Rectangle(5, 5, 20, 20);
        var r = c.scrollRect;
        r.x = 0;
        trace(c.scrollRect + " " + c._width);
        var b = c.getBounds(_root);
        trace(b.xMin + " " + b.yMin + " " + b.xMax + " " + b.yMax);
        trace(c.hitTest(22, 22, true) + " " + c.hitTest(35, 35, true) + " " +
              c.hitTest(45, 45, true) + " " + c.hitTest(15, 15, true));
    )");
    EXPECT_EQ(scene.traced(),
              "undefined true\n(x=5, y=5, w=20, h=20) 20\n20 20 40 40\ntrue true false false\n");
    // Content 5..25 shows at 20..40: red to 25 (content 10), blue beyond; nothing outside.
    const QImage image = scene.render();
    for (int p = 0; p < 60; ++p) {
        if (p == 19 || p == 20 || p == 24 || p == 25 || p == 39 || p == 40) continue;
        const QColor want = p < 20 || p >= 40 ? kWhite : p < 25 ? kRed : kBlue;
        EXPECT_TRUE(near(at(image, p, 35), want)) << "x " << p;
        EXPECT_TRUE(near(at(image, 35, p), want)) << "y " << p;
    }
    // Taken away, the whole square shows again.
    ScriptedScene cleared(framedSquare("c", 1) +
                          "c.scrollRect = new flash.geom.Rectangle(5, 5, 20, 20);"
                          "c.scrollRect = undefined; trace(c.scrollRect);");
    EXPECT_EQ(cleared.traced(), "undefined\n");
    EXPECT_TRUE(near(at(cleared.render(), 35, 35), kRed));
}

// Points map through a scrollRect's shift as the content is drawn: the rectangle's corner at
// the clip's origin, for the scrolled clip itself and for what lies inside it.
TEST(ClipView, PointsMapThroughAScrollRectAsTheContentIsDrawn) {
    ScriptedScene scene(framedSquare("c", 1) + R"(
        c._x = 20; c._y = 20;
        c.scrollRect = new flash.geom.Rectangle(5, 5, 20, 20);
        c.createEmptyMovieClip("d", 1);
        c.d._x = 10; c.d._y = 10;
        function show(p) { return p.x + "," + p.y; }
        var p = {x: 5, y: 5}; c.localToGlobal(p);
        var q = {x: 0, y: 0}; c.d.localToGlobal(q);
        var r = {x: 30, y: 30}; c.globalToLocal(r);
        var s = {x: 30, y: 30}; c.d.globalToLocal(s);
        trace(show(p) + " " + show(q) + " " + show(r) + " " + show(s));
        onEnterFrame = function() {
            trace(c._xmouse + "," + c._ymouse + " " + c.d._xmouse + "," + c.d._ymouse);
            delete onEnterFrame;
        };
    )");
    scene.player().pointerMove(600, 600);
    scene.advance(1);
    EXPECT_EQ(scene.traced(), "20,20 25,25 15,15 5,5\n15,15 5,5\n");
}

TEST(ClipView, OpaqueBackgroundFillsTheBoundsBehindTheContent) {
    // Two blue squares in the corners of a 40-pixel box at (50, 50); the background shows
    // between them.
    const std::string twoSquares = R"(
        _root.createEmptyMovieClip("c", 1);
        c._x = 50; c._y = 50;
        c.beginFill(0x0000FF); c.moveTo(0, 0); c.lineTo(10, 0); c.lineTo(10, 10); c.lineTo(0, 10);
        c.endFill();
        c.beginFill(0x0000FF); c.moveTo(30, 30); c.lineTo(40, 30); c.lineTo(40, 40);
        c.lineTo(30, 40); c.endFill();
    )";
    ScriptedScene scene(twoSquares +
                        "trace(c.opaqueBackground); c.opaqueBackground = 0x00FF00;"
                        "trace(c.opaqueBackground);");
    EXPECT_EQ(scene.traced(), "null\n65280\n");
    QImage image = scene.render();
    EXPECT_TRUE(near(at(image, 55, 55), kBlue));
    EXPECT_TRUE(near(at(image, 85, 85), kBlue));
    EXPECT_TRUE(near(at(image, 70, 55), QColor(0, 255, 0)));
    EXPECT_TRUE(near(at(image, 55, 85), QColor(0, 255, 0)));
    EXPECT_TRUE(near(at(image, 45, 70), kWhite));
    EXPECT_TRUE(near(at(image, 95, 70), kWhite));
    ScriptedScene cleared(twoSquares +
                          "c.opaqueBackground = 0x00FF00; c.opaqueBackground = null;"
                          "trace(c.opaqueBackground);");
    EXPECT_EQ(cleared.traced(), "null\n");
    image = cleared.render();
    EXPECT_TRUE(near(at(image, 70, 55), kWhite));
}

// hitTest by shape: the point must fall on a fill or a stroke, through a mask set by script.
// A background colour given by the PlaceObject that places a clip fills its bounds behind its
// content; a script reads it and may take it away.
TEST(ClipView, ATimelinePlacedBackgroundFillsTheClipsBounds) {
    // A sprite of two 10-pixel blue squares, at 0,0 and 30,30: its bounds are 40 pixels wide.
    Place first, second;
    first.depth = 1;
    first.characterId = second.characterId = 1;
    second.depth = 2;
    second.hasMatrix = true;
    second.matrix.translateX = second.matrix.translateY = 600;
    Place placed;
    placed.version = 3;
    placed.depth = 1;
    placed.characterId = 2;
    placed.hasMatrix = true;
    placed.matrix.translateX = placed.matrix.translateY = 800;
    placed.name = "s";
    placed.opaqueBackground = 0x00FF00FF;
    const std::vector<Tag> tags = {
        rectShapeTag(1, 200, 200, {0, 0, 255, 255}),
        spriteTag(2, {{placeTag(first), placeTag(second)}}),
        placeTag(placed),
    };
    const QColor kGreen(0, 255, 0);
    ScriptedScene scene("trace(s.opaqueBackground.toString(16));", 100, 100, tags);
    EXPECT_EQ(scene.traced(), "ff00\n");
    const QImage image = scene.render();
    EXPECT_TRUE(near(at(image, 45, 45), kBlue));
    EXPECT_TRUE(near(at(image, 60, 60), kGreen));
    EXPECT_TRUE(near(at(image, 75, 45), kGreen));
    EXPECT_TRUE(near(at(image, 85, 60), kWhite));
    ScriptedScene bare("s.opaqueBackground = null; trace(s.opaqueBackground);", 100, 100, tags);
    EXPECT_EQ(bare.traced(), "null\n");
    EXPECT_TRUE(near(at(bare.render(), 60, 60), kWhite));
}

TEST(ClipView, HitTestByShapeFollowsTheShapesAndTheMasks) {
    ScriptedScene scene(framedSquare("c", 1) + R"(
        _root.createEmptyMovieClip("ring", 2);
        ring._x = 50;
        ring.lineStyle(4, 0x000000);
        ring.moveTo(0, 0); ring.lineTo(40, 0); ring.lineTo(40, 40); ring.lineTo(0, 40);
        ring.lineTo(0, 0);
        trace(ring.hitTest(70, 20, false) + " " + ring.hitTest(70, 20, true) + " " +
              ring.hitTest(50, 20, true) + " " + ring.hitTest(94, 20, true));
        _root.createEmptyMovieClip("m", 3);
        m.beginFill(0); m.moveTo(0, 0); m.lineTo(20, 0); m.lineTo(20, 40); m.lineTo(0, 40);
        m.endFill();
        c.setMask(m);
        trace(c.hitTest(15, 20, true) + " " + c.hitTest(25, 20, true) + " " +
              c.hitTest(25, 20, false));
    )");
    EXPECT_EQ(scene.traced(), "true false true false\ntrue false true\n");
}

// hitTest(x, y, true) tests the shapes whether they are shown or not: a hidden clip, a clip
// inside a hidden one and a hidden clip's content all answer by their shapes (a mask still
// masks). The pointer passes over all of them.
TEST(ClipView, HitTestByShapeIgnoresVisibilityButThePointerDoesNot) {
    const std::string scene = R"(
        function rect(c, x, y) {
            c.beginFill(0x0000FF); c.moveTo(0, 0); c.lineTo(20, 0); c.lineTo(20, 20);
            c.lineTo(0, 20); c.endFill();
            c._x = x; c._y = y;
            return c;
        }
        rect(_root.createEmptyMovieClip("a", 1), 10, 10);
        rect(_root.createEmptyMovieClip("h", 2), 40, 10);
        h._visible = false;
        var p = _root.createEmptyMovieClip("p", 3);
        p._x = 70; p._y = 10; p._visible = false;
        rect(p.createEmptyMovieClip("k", 1), 0, 0);
        var q = _root.createEmptyMovieClip("q", 4);
        q._x = 10; q._y = 40;
        rect(q.createEmptyMovieClip("k", 1), 0, 0);
        q.k._visible = false;
        rect(_root.createEmptyMovieClip("s", 5), 40, 40);
        s._visible = false;
        var m = rect(_root.createEmptyMovieClip("m", 6), 40, 40);
        m._xscale = 50; m._yscale = 50;
        s.setMask(m);
    )";
    struct Case {
        const char* test;
        bool hit;
    };
    const Case cases[] = {
        {"a.hitTest(15, 15, true)", true},  {"a.hitTest(35, 15, true)", false},
        {"h.hitTest(45, 15, true)", true},  {"h.hitTest(45, 15, false)", true},
        {"h.hitTest(65, 15, true)", false}, {"p.k.hitTest(75, 15, true)", true},
        {"p.hitTest(75, 15, true)", true},  {"q.hitTest(15, 45, true)", true},
        {"q.hitTest(35, 45, true)", false}, {"s.hitTest(45, 45, true)", true},
        {"s.hitTest(55, 55, true)", false},
    };
    std::string source = scene, expected;
    for (const Case& c : cases) {
        source += "trace(\"" + std::string(c.test) + " \" + " + c.test + ");\n";
        expected += std::string(c.test) + (c.hit ? " true\n" : " false\n");
    }
    ScriptedScene traced(source);
    EXPECT_EQ(traced.traced(), expected);

    ScriptedScene pointed(scene + R"(
        h.onRollOver = function() { trace("h"); };
        p.k.onRollOver = function() { trace("p.k"); };
        q.onRollOver = function() { trace("q"); };
        s.onRollOver = function() { trace("s"); };
        var l = {};
        l.onMouseMove = function() {
            if (_root._xmouse > 90) { h._visible = true; q.k._visible = true; }
        };
        Mouse.addListener(l);
    )");
    for (const auto& [x, y] :
         {std::pair{45, 15}, {75, 15}, {15, 45}, {45, 45}, {95, 95}, {45, 15}, {15, 45}})
        pointed.player().pointerMove(x * 20, y * 20);
    EXPECT_EQ(pointed.traced(), "h\nq\n");
}

}  // namespace
}  // namespace swf::testing
