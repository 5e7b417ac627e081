// How a clip shows its content: nine-slice scaling (scale9Grid and DefineScalingGrid),
// scrollRect and opaqueBackground, set by scripts and by the timeline.

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace swf::testing
