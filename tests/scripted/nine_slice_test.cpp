// Nine-sliced clips: how what lies inside one is drawn (fills, gradients under colour
// transforms, strokes) and hit (hitTest by shape, the pointer, _droptarget), built from
// timeline tags and from scripts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "scripted_scene.h"

namespace swf::testing {
namespace {

// A sprite (id 3) of an 800-twip red square (id 1) and, at depth 2 and (200, 200), `inner`
// (id 2); a DefineScalingGrid on its centre (200..600) when `sliced`.
std::vector<Tag> framedSprite(Tag inner, bool sliced, const Place& innerPlace,
                              const Place& spritePlace) {
    Place first;
    first.depth = 1;
    first.characterId = 1;
    std::vector<Tag> tags = {
        rectShapeTag(1, 800, 800, {255, 0, 0, 255}),
        std::move(inner),
        spriteTag(3, {{placeTag(first), placeTag(innerPlace)}}),
    };
    if (sliced) {
        BitWriter grid;
        grid.u16(3);
        writeRect(grid, {200, 600, 200, 600});
        tags.push_back({kDefineScalingGrid, grid.data()});
    }
    tags.push_back(placeTag(spritePlace));
    return tags;
}

// A 400-twip square filled by a linear gradient from red to blue across it.
Tag gradientSquare(std::uint16_t id) {
    Matrix gm;
    gm.scaleX = gm.scaleY = 400.0 / 32768;
    gm.translateX = gm.translateY = 200;
    ShapeDesc shape;
    shape.fills = {Fill::gradient(0x10, gm, {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}})};
    shape.moveStyle(0, 0, -1, 1, -1).lineBy(400, 0).lineBy(0, 400).lineBy(-400, 0).lineBy(0, -400);
    return {kDefineShape2, defineShape(id, Rect{0, 400, 0, 400}, shape, 2)};
}

// A gradient shape placed with its own matrix inside a sliced sprite, under a colour
// transform on itself or on the sprite: its colours run across it where its gradient's
// matrix puts them, as in the same sprite without a grid (at scale 1 the grid moves nothing).
TEST(NineSlice, ATintedGradientKeepsItsOwnMatrixInASlicedClip) {
    ColorTransform greenAdded;
    greenAdded.hasAdd = true;
    greenAdded.add[1] = 255;
    for (const bool onChild : {true, false}) {
        SCOPED_TRACE(onChild ? "tint on the shape" : "tint on the sprite");
        Place inner;
        inner.depth = 2;
        inner.characterId = 2;
        inner.hasMatrix = true;
        inner.matrix.translateX = inner.matrix.translateY = 200;
        Place sprite;
        sprite.depth = 1;
        sprite.characterId = 3;
        sprite.hasMatrix = true;
        sprite.matrix.translateX = sprite.matrix.translateY = 400;
        (onChild ? inner : sprite).hasColorTransform = true;
        (onChild ? inner : sprite).colorTransform = greenAdded;
        ScriptedScene sliced("", 100, 100, framedSprite(gradientSquare(2), true, inner, sprite));
        ScriptedScene plain("", 100, 100, framedSprite(gradientSquare(2), false, inner, sprite));
        const QImage image = sliced.render();
        EXPECT_LE(largestDifference(image, plain.render()), 1);
        // The square covers pixels 30..50 on both axes; the frame around it is red, and
        // green where the sprite is tinted.
        for (int x = 31; x < 49; ++x) {
            const double t = (x + 0.5 - 30) / 20;
            const QColor want(int(std::lround(255 * (1 - t))), 255, int(std::lround(255 * t)));
            EXPECT_TRUE(near(at(image, x, 40), want, 10)) << "x " << x;
        }
        const QColor frame = onChild ? QColor(255, 0, 0) : QColor(255, 255, 0);
        EXPECT_TRUE(near(at(image, 25, 40), frame));
        EXPECT_TRUE(near(at(image, 55, 40), frame));
    }
}

// A 40-pixel clip at (10, 10) scaled four times with a grid on its centre (10..30): a
// 5-pixel square in its top left corner, a bar in its top edge (10..30 by 5..10) and a
// 5-pixel square in its bottom right corner. Drawn, the corners keep their size: the first
// square covers 10..15 on the stage, the bar 20..160 by 15..20 and the last square
// 165..170; scaled plainly they would cover 10..30, 50..130 by 30..50 and 150..170.
const char* const kCornersDrawn = R"(
    function rect(c, x0, y0, x1, y1) {
        c.beginFill(0x0000FF); c.moveTo(x0, y0); c.lineTo(x1, y0); c.lineTo(x1, y1);
        c.lineTo(x0, y1); c.endFill();
    }
    _root.createEmptyMovieClip("c", 1);
    rect(c, 0, 0, 5, 5); rect(c, 10, 5, 30, 10); rect(c, 35, 35, 40, 40);
)";
const char* const kSliceAtFourTimes = R"(
    c.scale9Grid = new flash.geom.Rectangle(10, 10, 20, 20);
    c._x = 10; c._y = 10; c._xscale = 400; c._yscale = 400;
)";

// The same content as shapes placed by the timeline in a sprite "c" (or in every state of a
// button) with a DefineScalingGrid: the bar a 10 by 2.5 pixel rectangle placed at twice
// its size.
std::vector<Tag> cornersPlaced(bool button = false) {
    auto at = [](int depth, int id, int x, int y, double scale) {
        Place p;
        p.depth = std::uint16_t(depth);
        p.characterId = id;
        p.hasMatrix = true;
        p.matrix.translateX = x;
        p.matrix.translateY = y;
        p.matrix.scaleX = p.matrix.scaleY = scale;
        return placeTag(p);
    };
    Place sprite;
    sprite.depth = 1;
    sprite.characterId = 3;
    sprite.name = "c";
    sprite.hasMatrix = true;
    sprite.matrix.translateX = sprite.matrix.translateY = 200;
    sprite.matrix.scaleX = sprite.matrix.scaleY = 4;
    BitWriter grid;
    grid.u16(3);
    writeRect(grid, {200, 600, 200, 600});
    Matrix bar, corner;
    bar.translateX = 200;
    bar.translateY = 100;
    bar.scaleX = bar.scaleY = 2;
    corner.translateX = corner.translateY = 700;
    return {
        rectShapeTag(1, 100, 100, {0, 0, 255, 255}),
        rectShapeTag(2, 200, 50, {0, 0, 255, 255}),
        button ? buttonTag(3, {{15, 1, 1, {}}, {15, 2, 2, bar}, {15, 1, 3, corner}})
               : spriteTag(3, {{at(1, 1, 0, 0, 1), at(2, 2, 200, 100, 2), at(3, 1, 700, 700, 1)}}),
        {kDefineScalingGrid, grid.data()},
        placeTag(sprite),
    };
}

// Stage points that the drawn content and the plainly scaled one disagree on, and two both
// hit.
const char* const kProbes = R"(
    var probes = [[12, 12], [20, 12], [100, 17], [100, 40], [160, 160], [167, 167]];
    var hits = [];
    for (var i = 0; i < probes.length; i++)
        hits.push(c.hitTest(probes[i][0], probes[i][1], true));
    trace(hits.join(" "));
)";

// Each probe's pixel is blue where the probe hits, white where it does not.
void expectDrawnWhereHit(ScriptedScene& scene, const std::string& hits) {
    const int points[][2] = {{12, 12}, {20, 12}, {100, 17}, {100, 40}, {160, 160}, {167, 167}};
    const QImage image = scene.render();
    std::string seen;
    for (const auto& p : points)
        seen += std::string(seen.empty() ? "" : " ") +
                (near(at(image, p[0], p[1]), QColor(0, 0, 255)) ? "true" : "false");
    EXPECT_EQ(seen + "\n", hits);
}

TEST(NineSlice, HitTestsByShapeFollowTheDrawnWarp) {
    const std::string expected = "true false true false false true\n";
    ScriptedScene drawn(std::string(kCornersDrawn) + kSliceAtFourTimes + kProbes, 200, 200);
    EXPECT_EQ(drawn.traced(), expected);
    expectDrawnWhereHit(drawn, expected);
    ScriptedScene placed(kProbes, 200, 200, cornersPlaced());
    EXPECT_EQ(placed.traced(), expected);
    expectDrawnWhereHit(placed, expected);
    // Without the grid the plain scaling answers.
    ScriptedScene plain(std::string(kCornersDrawn) +
                            "c._x = 10; c._y = 10; c._xscale = 400;"
                            "c._yscale = 400;" +
                            kProbes,
                        200, 200);
    EXPECT_EQ(plain.traced(), "true true false true true true\n");
    expectDrawnWhereHit(plain, plain.traced());
}

// Moves the pointer to stage pixels, one move a word.
void movePointer(ScriptedScene& scene, std::initializer_list<std::pair<double, double>> points) {
    for (const auto& [x, y] : points) scene.player().pointerMove(x * 20, y * 20);
}

TEST(NineSlice, ThePointerAndTheDropTargetFollowTheDrawnWarp) {
    const auto probes = {std::pair{20.0, 12.0}, {100.0, 17.0}, {100.0, 40.0}, {12.0, 12.0}};
    const std::string handlers = R"(
        c.onRollOver = function() { trace("over"); };
        c.onRollOut = function() { trace("out"); };
    )";
    // Scaled plainly, only the second point would be over the clip.
    const auto hovered = {std::pair{100.0, 17.0}, {100.0, 40.0}, {12.0, 12.0}, {20.0, 12.0}};
    ScriptedScene drawn(std::string(kCornersDrawn) + kSliceAtFourTimes + handlers, 200, 200);
    movePointer(drawn, hovered);
    EXPECT_EQ(drawn.traced(), "over\nout\nover\nout\n");
    ScriptedScene placed(handlers, 200, 200, cornersPlaced());
    movePointer(placed, hovered);
    EXPECT_EQ(placed.traced(), "over\nout\nover\nout\n");
    // A sliced button: its hit state's shapes where it draws them.
    ScriptedScene button(handlers, 200, 200, cornersPlaced(true));
    expectDrawnWhereHit(button, "true false true false false true\n");
    movePointer(button, hovered);
    EXPECT_EQ(button.traced(), "over\nout\nover\nout\n");

    const std::string dragged = R"(
        var d = _root.createEmptyMovieClip("d", 5);
        d.beginFill(0); d.moveTo(0, 0); d.lineTo(2, 0); d.lineTo(2, 2); d.endFill();
        d.startDrag(true);
        var l = {};
        l.onMouseMove = function() { trace("[" + d._droptarget + "]"); };
        Mouse.addListener(l);
    )";
    for (const bool timeline : {false, true}) {
        SCOPED_TRACE(timeline ? "placed shapes" : "drawn shapes");
        ScriptedScene scene(
            timeline ? dragged : std::string(kCornersDrawn) + kSliceAtFourTimes + dragged, 200, 200,
            timeline ? cornersPlaced() : std::vector<Tag>{});
        movePointer(scene, probes);
        EXPECT_EQ(scene.traced(), "[]\n[/c]\n[]\n[/c]\n");
    }
}

// Checks the pixels across a blue line drawn over white: pixel i covers [i, i + 1] along
// `alongRow` (a row `line`, else a column), and shows as much blue as the line, `width`
// pixels wide around `centre`, covers of it.
void expectLineAcross(const QImage& image, int line, bool alongRow, double centre, double width) {
    for (int i = int(centre - width) - 2; i <= int(centre + width) + 2; ++i) {
        const double cover = std::clamp(
            std::min(i + 1.0, centre + width / 2) - std::max(double(i), centre - width / 2), 0.0,
            1.0);
        const QColor c = alongRow ? at(image, i, line) : at(image, line, i);
        EXPECT_NEAR(c.red(), 255 * (1 - cover), 40) << (alongRow ? "x " : "y ") << i;
        EXPECT_GT(c.blue(), 200) << (alongRow ? "x " : "y ") << i;
    }
}

// A 2-pixel blue outline of a 40-pixel square, drawn by a script or placed by the timeline as
// a shape, in a clip at (10, 10) scaled by the case: with a grid the outline keeps its width,
// without one it widens with the scale. The stroke reaches a pixel past the square, so the
// content's bounds start a pixel before its edges: with the grid the corner from there to
// the grid keeps its size, and the left edge's line lies at 10 - scale + 1. The hit test
// finds the stroke where it is drawn.
TEST(NineSlice, StrokesKeepTheirWidthInASlicedClip) {
    struct Case {
        const char* name;
        double scaleX, scaleY;
        bool grid;
    };
    const Case cases[] = {
        {"four times", 4, 4, true},
        {"stretched across", 4, 1, true},
        {"shrunk", 0.75, 0.75, true},
        {"four times plainly", 4, 4, false},
    };
    for (const Case& c : cases) {
        for (const bool timeline : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (timeline ? ", placed shape" : ", drawn"));
            std::vector<Tag> tags;
            std::string source;
            const std::string scale =
                "c._x = 10; c._y = 10; c._xscale = " + std::to_string(c.scaleX * 100) +
                "; c._yscale = " + std::to_string(c.scaleY * 100) + ";";
            if (timeline) {
                ShapeDesc outline;
                outline.lines = {Line::solid(40, {0, 0, 255, 255})};
                outline.moveStyle(0, 0, -1, -1, 1)
                    .lineBy(800, 0)
                    .lineBy(0, 800)
                    .lineBy(-800, 0)
                    .lineBy(0, -800);
                Place sprite;
                sprite.depth = 1;
                sprite.characterId = 2;
                sprite.name = "c";
                tags = {{kDefineShape, defineShape(1, {-20, 820, -20, 820}, outline, 1)},
                        spriteTag(2, {{placeTag(1, 1)}}),
                        placeTag(sprite)};
                source = scale;
            } else {
                source =
                    "_root.createEmptyMovieClip('c', 1); c.lineStyle(2, 0x0000FF);"
                    "c.moveTo(0, 0); c.lineTo(40, 0); c.lineTo(40, 40); c.lineTo(0, 40);"
                    "c.lineTo(0, 0);" +
                    scale;
            }
            if (c.grid) source += "c.scale9Grid = new flash.geom.Rectangle(10, 10, 20, 20);";
            const double left = c.grid ? 11 - c.scaleX : 10, top = c.grid ? 11 - c.scaleY : 10;
            const double across = c.grid ? 2 : 2 * c.scaleX, down = c.grid ? 2 : 2 * c.scaleY;
            // A point on the drawn line's inner side, and one just past it.
            const int middle = int(10 + 20 * c.scaleY), centre = int(10 + 20 * c.scaleX);
            source += "trace(c.hitTest(" + std::to_string(left + across / 2 - 0.5) + ", " +
                      std::to_string(middle) + ", true) + ' ' + c.hitTest(" +
                      std::to_string(left + across / 2 + 1.5) + ", " + std::to_string(middle) +
                      ", true));";
            ScriptedScene scene(source, 200, 200, tags);
            EXPECT_EQ(scene.traced(), "true false\n");
            const QImage image = scene.render();
            expectLineAcross(image, middle, true, left, across);
            expectLineAcross(image, centre, false, top, down);
        }
    }
}

// A clip used as a mask masks with what it shows: a scrolled one only with the part inside its
// rectangle (a 60-pixel square scrolled to 10..30 at 20..40 shows there alone), by setMask and
// as a clip layer; a sliced one where its warp draws its shapes.
TEST(NineSlice, MasksCoverWhatTheirClipsShow) {
    const std::string square = R"(
        function rect(c, color, x0, y0, x1, y1) {
            c.beginFill(color); c.moveTo(x0, y0); c.lineTo(x1, y0); c.lineTo(x1, y1);
            c.lineTo(x0, y1); c.endFill();
        }
        _root.createEmptyMovieClip("c", 1);
        rect(c, 0x0000FF, 0, 0, 100, 100);
    )";
    auto expectWindow = [](const QImage& image) {
        for (int p = 0; p < 100; ++p) {
            if (p == 19 || p == 20 || p == 39 || p == 40) continue;
            const QColor want = p > 20 && p < 40 ? QColor(0, 0, 255) : QColor(255, 255, 255);
            EXPECT_TRUE(near(at(image, p, 30), want)) << "x " << p;
            EXPECT_TRUE(near(at(image, 30, p), want)) << "y " << p;
        }
    };
    {
        SCOPED_TRACE("setMask");
        ScriptedScene scene(square + R"(
            _root.createEmptyMovieClip("m", 2);
            rect(m, 0xFF0000, 0, 0, 60, 60);
            m._x = 20; m._y = 20;
            m.scrollRect = new flash.geom.Rectangle(10, 10, 20, 20);
            c.setMask(m);
            trace(c.hitTest(30, 30, true) + " " + c.hitTest(15, 15, true) + " " +
                  c.hitTest(50, 50, true));
        )");
        EXPECT_EQ(scene.traced(), "true false false\n");
        expectWindow(scene.render());
    }
    {
        SCOPED_TRACE("clip layer");
        Place mask;
        mask.depth = 1;
        mask.characterId = 2;
        mask.clipDepth = 2;
        mask.name = "m";
        mask.hasMatrix = true;
        mask.matrix.translateX = mask.matrix.translateY = 400;
        Place content;
        content.depth = 2;
        content.characterId = 3;
        content.name = "c";
        const std::vector<Tag> tags = {
            rectShapeTag(1, 1200, 1200, {255, 0, 0, 255}),
            spriteTag(2, {{placeTag(1, 1)}}),
            rectShapeTag(4, 2000, 2000, {0, 0, 255, 255}),
            spriteTag(3, {{placeTag(1, 4)}}),
            placeTag(mask),
            placeTag(content),
        };
        ScriptedScene scene(R"(
            m.scrollRect = new flash.geom.Rectangle(10, 10, 20, 20);
            trace(c.hitTest(30, 30, true) + " " + c.hitTest(15, 15, true) + " " +
                  c.hitTest(50, 50, true));
        )",
                            100, 100, tags);
        EXPECT_EQ(scene.traced(), "true false false\n");
        expectWindow(scene.render());
    }
    {
        SCOPED_TRACE("sliced");
        // The corner shapes drawn in blue, and a blue square masked by them: the same picture.
        ScriptedScene shown(std::string(kCornersDrawn) + kSliceAtFourTimes, 200, 200);
        ScriptedScene masked(std::string(kCornersDrawn) + kSliceAtFourTimes + R"(
            _root.createEmptyMovieClip("b", 2);
            b.beginFill(0x0000FF); b.moveTo(0, 0); b.lineTo(200, 0); b.lineTo(200, 200);
            b.lineTo(0, 200); b.endFill();
            b.setMask(c);
        )",
                             200, 200);
        EXPECT_LE(largestDifference(shown.render(), masked.render()), 8);
        expectDrawnWhereHit(masked, "true false true false false true\n");
    }
}

// Grids that divide nothing (empty, turned inside out, wholly outside the content, or
// covering all of it however large) leave the clip scaled plainly, in its picture and its hit
// tests; one reaching past the content on some sides still draws inside the clip's bounds.
// Scales from tiny to huge, mirrored and flat are all drawn without harm.
TEST(NineSlice, GridsThatDivideNothingLeaveTheClipScaledPlainly) {
    struct Grid {
        const char* rectangle;
        bool dividesNothing;
    };
    const Grid grids[] = {
        {"0, 0, 0, 0", true},     {"30, 30, -20, -20", true},         {"100, 100, 20, 20", true},
        {"-5, -5, 50, 50", true}, {"-1e12, -1e12, 3e12, 3e12", true}, {"-10, 5, 30, 1e12", false},
    };
    const char* const scales[] = {"0.1", "350", "100000", "-200", "0"};
    const std::string probe = R"(
        var hits = [];
        for (var y = 0; y < 100; y += 7)
            for (var x = 0; x < 100; x += 7) hits.push(c.hitTest(x, y, true) ? 1 : 0);
        trace(hits.join(""));
    )";
    for (const Grid& g : grids) {
        for (const char* scale : scales) {
            SCOPED_TRACE(std::string(g.rectangle) + " at " + scale + "%");
            const std::string placed = std::string(kCornersDrawn) + "c._x = 50; c._y = 50;" +
                                       "c._xscale = " + scale + "; c._yscale = 100;";
            ScriptedScene sliced(
                placed + "c.scale9Grid = new flash.geom.Rectangle(" + g.rectangle + ");" + probe,
                100, 100);
            ScriptedScene plain(placed + probe, 100, 100);
            const QImage image = sliced.render();
            if (g.dividesNothing) {
                EXPECT_EQ(sliced.traced(), plain.traced());
                EXPECT_EQ(largestDifference(image, plain.render()), 0);
                continue;
            }
            // Nothing shows outside the clip's bounds on the stage.
            const double factor = std::stod(scale) / 100;
            const double x0 = 50 + std::min(0.0, 40 * factor), x1 = 50 + std::max(0.0, 40 * factor);
            for (int y = 0; y < 100; ++y) {
                for (int x = 0; x < 100; ++x) {
                    if (x >= x0 - 1 && x <= x1 + 1 && y >= 49 && y <= 91) continue;
                    ASSERT_TRUE(near(at(image, x, y), QColor(255, 255, 255), 0)) << x << "," << y;
                }
            }
        }
    }
}

}  // namespace
}  // namespace swf::testing
