// flash.geom and the geometry of clips, by what scripts trace.

#include <gtest/gtest.h>

#include "scripted_scene.h"

namespace swf::testing {
namespace {

// Runs short scripts in a scene and compares the text they trace with the text expected. Tests are
// tables of script and output pairs handed to expectTraces, which builds a new ScriptedScene for
// each pair, so clips and variables from one case cannot reach the next. The output is read
// straight after construction, with no tick played, so a script must trace from its top level.
// Comparison is exact, newlines included, so a missing or extra trace fails the case. The value
// classes come first, then transforms, bounds and hit areas of clips on the stage.
struct Case {
    const char* script;
    const char* traced;
};

// Cases hold bare pointers, so the strings behind them must live until this returns. A mismatch is
// recorded without stopping the loop, and the scoped trace prints the script it belongs to.
void expectTraces(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptedScene scene(c.script);
        EXPECT_EQ(scene.traced(), c.traced);
    }
}

// The point (3, 4) has length 5, so normalize(10) doubles it to (6, 8). The fraction given to
// interpolate weighs the first point: 0.25 * 10 + 0.75 * 0 = 2.5. The polar case rounds x because
// the cosine of a floating-point Math.PI / 2 is tiny but not zero.
TEST(Geometry, Points) {
    expectTraces({
        {"var p = new flash.geom.Point(3, 4); trace(p + ' ' + p.length);", "(x=3, y=4) 5\n"},
        {"var p = new flash.geom.Point(); trace(p.x + ',' + p.y);", "0,0\n"},
        {"var p = new flash.geom.Point(1, 2).add(new flash.geom.Point(10, 20)); trace(p);",
         "(x=11, y=22)\n"},
        {"var p = new flash.geom.Point(1, 2).subtract(new flash.geom.Point(10, 20)); trace(p);",
         "(x=-9, y=-18)\n"},
        {"var p = new flash.geom.Point(3, 4); p.normalize(10); trace(p);", "(x=6, y=8)\n"},
        {"var p = new flash.geom.Point(3, 4); p.offset(1, -1); trace(p);", "(x=4, y=3)\n"},
        {"var a = new flash.geom.Point(1, 1); var b = a.clone(); b.x = 5; "
         "trace(a.x + ' ' + a.equals(new flash.geom.Point(1, 1)) + ' ' + a.equals(b));",
         "1 true false\n"},
        {"trace(flash.geom.Point.distance(new flash.geom.Point(0, 0), new flash.geom.Point(6, "
         "8)));",
         "10\n"},
        {"trace(flash.geom.Point.interpolate(new flash.geom.Point(10, 0), new flash.geom.Point(0, "
         "0), 0.25));",
         "(x=2.5, y=0)\n"},
        {"var p = flash.geom.Point.polar(2, Math.PI / 2); trace(Math.round(p.x * 1000) + ' ' + "
         "p.y);",
         "0 2\n"},
        {"var p = new flash.geom.Point(1, 2); trace(p instanceof flash.geom.Point);", "true\n"},
    });
}

// Setting left or bottom moves that edge alone: left from 10 to 0 keeps right at 40, so w becomes
// 40, and bottom 100 gives h = 100 - 20 = 80. The right edge is outside for a point, so
// contains(10, 5) is false, yet a rectangle ending on it is contained. Rectangles that do not meet
// intersect as four zeros. inflate(2, 3) grows both sides: x 10 - 2 = 8 and w 10 + 4 = 14, then
// offset makes x 9.
TEST(Geometry, Rectangles) {
    expectTraces({
        {"var r = new flash.geom.Rectangle(10, 20, 30, 40); trace(r); "
         "trace(r.left + ' ' + r.top + ' ' + r.right + ' ' + r.bottom);",
         "(x=10, y=20, w=30, h=40)\n10 20 40 60\n"},
        {"var r = new flash.geom.Rectangle(10, 20, 30, 40); r.left = 0; r.bottom = 100; trace(r);",
         "(x=0, y=20, w=40, h=80)\n"},
        {"var r = new flash.geom.Rectangle(10, 20, 30, 40); trace(r.topLeft + ' ' + r.bottomRight "
         "+ "
         "' ' + r.size);",
         "(x=10, y=20) (x=40, y=60) (x=30, y=40)\n"},
        {"var r = new flash.geom.Rectangle(0, 0, 10, 10); "
         "trace(r.contains(0, 0) + ' ' + r.contains(10, 5) + ' ' + "
         "r.containsPoint(new flash.geom.Point(9, 9)) + ' ' + "
         "r.containsRectangle(new flash.geom.Rectangle(2, 2, 8, 8)));",
         "true false true true\n"},
        {"var a = new flash.geom.Rectangle(0, 0, 10, 10); var b = new flash.geom.Rectangle(5, 5, "
         "10, 10); trace(a.intersection(b) + ' ' + a.union(b) + ' ' + a.intersects(b));",
         "(x=5, y=5, w=5, h=5) (x=0, y=0, w=15, h=15) true\n"},
        {"var a = new flash.geom.Rectangle(0, 0, 10, 10); var b = new flash.geom.Rectangle(20, 0, "
         "5, 5); trace(a.intersection(b) + ' ' + a.intersects(b) + ' ' + a.isEmpty());",
         "(x=0, y=0, w=0, h=0) false false\n"},
        {"var r = new flash.geom.Rectangle(10, 10, 10, 10); r.inflate(2, 3); r.offset(1, 1); "
         "trace(r); r.setEmpty(); trace(r.isEmpty() + ' ' + r);",
         "(x=9, y=8, w=14, h=16)\ntrue (x=0, y=0, w=0, h=0)\n"},
        {"var r = new flash.geom.Rectangle(1, 2, 3, 4); var c = r.clone(); c.x = 9; "
         "trace(r.x + ' ' + r.equals(new flash.geom.Rectangle(1, 2, 3, 4)));",
         "1 true\n"},
    });
}

// Later operations act on the translation already there: scaling after translate(10, 20) gives tx
// 10 * 2 = 20 and ty 20 * 3 = 60, and concat gives 5 * 2 + 1 = 11. deltaTransformPoint leaves the
// translation out. createGradientBox divides by 1638.4, the width of the gradient square in
// pixels, and moves to the box's centre: d = 819.2 / 1638.4 = 0.5 and tx = 10 + 819.2 = 829.2.
TEST(Geometry, Matrices) {
    expectTraces({
        {"trace(new flash.geom.Matrix());", "(a=1, b=0, c=0, d=1, tx=0, ty=0)\n"},
        {"var m = new flash.geom.Matrix(); m.translate(10, 20); m.scale(2, 3); trace(m);",
         "(a=2, b=0, c=0, d=3, tx=20, ty=60)\n"},
        {"var m = new flash.geom.Matrix(); m.rotate(Math.PI / 2); "
         "var p = m.transformPoint(new flash.geom.Point(1, 0)); "
         "trace(Math.round(p.x) + ' ' + Math.round(p.y));",
         "0 1\n"},
        {"var m = new flash.geom.Matrix(2, 0, 0, 4, 10, 10); m.invert(); trace(m);",
         "(a=0.5, b=0, c=0, d=0.25, tx=-5, ty=-2.5)\n"},
        {"var m = new flash.geom.Matrix(1, 0, 0, 1, 5, 5); "
         "m.concat(new flash.geom.Matrix(2, 0, 0, 2, 1, 1)); trace(m);",
         "(a=2, b=0, c=0, d=2, tx=11, ty=11)\n"},
        {"var m = new flash.geom.Matrix(1, 0, 0, 1, 5, 5); "
         "trace(m.deltaTransformPoint(new flash.geom.Point(2, 3)));",
         "(x=2, y=3)\n"},
        {"var m = new flash.geom.Matrix(); m.createBox(2, 3, 0, 10, 20); trace(m);",
         "(a=2, b=0, c=0, d=3, tx=10, ty=20)\n"},
        {"var m = new flash.geom.Matrix(); m.createGradientBox(1638.4, 819.2, 0, 10, 20); "
         "trace(m);",
         "(a=1, b=0, c=0, d=0.5, tx=829.2, ty=429.6)\n"},
        {"var m = new flash.geom.Matrix(1, 2, 3, 4, 5, 6); var c = m.clone(); c.a = 9; "
         "m.identity(); trace(m.a + ' ' + m.tx + ' ' + c.a + ' ' + c.d);",
         "1 0 9 4\n"},
    });
}

// Setting rgb zeroes the colour multipliers and puts the bytes in the offsets (0x33 is 51),
// leaving alpha alone. concat applies its argument first and the receiver after it: the red offset
// is 10 + 0.5 * 20 = 20, where the other order would give 20 + 2 * 10 = 40.
TEST(Geometry, ColorTransforms) {
    expectTraces({
        {"trace(new flash.geom.ColorTransform());",
         "(redMultiplier=1, greenMultiplier=1, blueMultiplier=1, alphaMultiplier=1, redOffset=0, "
         "greenOffset=0, blueOffset=0, alphaOffset=0)\n"},
        {"var c = new flash.geom.ColorTransform(); c.rgb = 0x336699; "
         "trace(c.redMultiplier + ' ' + c.redOffset + ' ' + c.greenOffset + ' ' + c.blueOffset + "
         "' ' + c.alphaMultiplier + ' ' + c.rgb.toString(16));",
         "0 51 102 153 1 336699\n"},
        {"var c = new flash.geom.ColorTransform(0.5, 1, 1, 1, 10, 0, 0, 0); "
         "c.concat(new flash.geom.ColorTransform(2, 1, 1, 0.5, 20, 0, 0, 4)); "
         "trace(c.redMultiplier + ' ' + c.redOffset + ' ' + c.alphaMultiplier + ' ' + "
         "c.alphaOffset);",
         "1 20 0.5 4\n"},
    });
}

// Concatenated values include the parents: x is 100 + 0.5 * 20 = 110 and alpha 0.5 * 0.5 = 0.25.
// pixelBounds rounds outwards, so a shape from 5.5 to 15 reports x 5 and w 10. A Transform object
// stays tied to its clip, so one made before _y changes still reads the new ty.
TEST(Geometry, ClipTransforms) {
    expectTraces({
        // Reading gives a copy; setting it back takes effect.
        {"_root.createEmptyMovieClip('c', 1); c._x = 10; c._xscale = 200; "
         "var m = c.transform.matrix; trace(m); m.ty = 7; trace(c._y); "
         "var t = c.transform; t.matrix = m; trace(c._y + ' ' + c._x + ' ' + c._xscale);",
         "(a=2, b=0, c=0, d=1, tx=10, ty=0)\n0\n7 10 200\n"},
        {"_root.createEmptyMovieClip('p', 1); p._x = 100; p._xscale = 50; "
         "p.createEmptyMovieClip('c', 1); p.c._x = 20; "
         "trace(p.c.transform.concatenatedMatrix);",
         "(a=0.5, b=0, c=0, d=1, tx=110, ty=0)\n"},
        {"_root.createEmptyMovieClip('c', 1); c._alpha = 50; "
         "var ct = c.transform.colorTransform; trace(ct.alphaMultiplier); "
         "ct.redOffset = 255; c.transform.colorTransform = ct; "
         "trace(c.transform.colorTransform.redOffset + ' ' + c._alpha);",
         "0.5\n255 50\n"},
        {"_root.createEmptyMovieClip('p', 1); p._alpha = 50; p.createEmptyMovieClip('c', 1); "
         "p.c._alpha = 50; trace(p.c.transform.concatenatedColorTransform.alphaMultiplier);",
         "0.25\n"},
        {"_root.createEmptyMovieClip('c', 1); c.beginFill(0); c.moveTo(0.5, 0); "
         "c.lineTo(10, 0); c.lineTo(10, 10); c.endFill(); c._x = 5; "
         "trace(c.transform.pixelBounds);",
         "(x=5, y=0, w=10, h=10)\n"},
        {"_root.createEmptyMovieClip('a', 1); _root.createEmptyMovieClip('b', 2); "
         "a._x = 30; a._rotation = 90; b.transform = a.transform; trace(b._x + ' ' + b._rotation);",
         "30 90\n"},
        {"_root.createEmptyMovieClip('c', 1); var t = new flash.geom.Transform(c); c._y = 4; "
         "trace(t.matrix.ty);",
         "4\n"},
    });
}

// The shared clips put a 10-pixel triangle in c, at x 10 inside p, which is at (50, 20) and twice
// as wide. On the stage the triangle therefore runs from 50 + 2 * 10 = 70 to 50 + 2 * 20 = 90.
TEST(Geometry, BoundsPointsAndHitTests) {
    const std::string clips = R"(
        _root.createEmptyMovieClip("p", 1);
        p._x = 50; p._y = 20; p._xscale = 200;
        p.createEmptyMovieClip("c", 1);
        p.c._x = 10;
        p.c.beginFill(0xFF0000);
        p.c.moveTo(0, 0); p.c.lineTo(10, 0); p.c.lineTo(0, 10);
        p.c.endFill();
    )";
    // The joined scripts are temporaries that live until the end of this whole call, which is what
    // keeps their c_str() pointers valid; a table stored in a variable first would be left with
    // dangling ones. The point (1, 1) in c lands at 50 + 2 * (10 + 1) = 72 across and 20 + 1 = 21
    // down. Halving the width from 20 to 10 halves _xscale to 100.
    expectTraces({
        {(clips + R"(
            var b = p.c.getBounds(_root);
            trace(b.xMin + " " + b.xMax + " " + b.yMin + " " + b.yMax);
            b = p.c.getRect(p);
            trace(b.xMin + " " + b.xMax);
            b = p.getBounds();
            trace(b.xMin + " " + b.xMax);
        )")
             .c_str(),
         "70 90 20 30\n10 20\n10 20\n"},
        {(clips + R"(
            var pt = {x: 1, y: 1};
            p.c.localToGlobal(pt);
            trace(pt.x + " " + pt.y);
            p.c.globalToLocal(pt);
            trace(pt.x + " " + pt.y);
        )")
             .c_str(),
         "72 21\n1 1\n"},
        // _width set through the scale, kept with the rotation.
        {(clips + R"(
            trace(p._width + " " + p._height);
            p._width = 10;
            trace(p._xscale + " " + p._width);
            p._height = 30;
            trace(p._yscale);
        )")
             .c_str(),
         "20 10\n100 10\n300\n"},
    });
}

}  // namespace
}  // namespace swf::testing
