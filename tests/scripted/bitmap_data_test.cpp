// flash.display.BitmapData by script: what it traces and what the stage shows, against values
// worked out here; and hostile uses that must stay bounded.

#include <gtest/gtest.h>

#include <chrono>

#include "render_tags.h"
#include "scripted_scene.h"

namespace swf::testing {
namespace {

const QColor kWhite(255, 255, 255), kRed(255, 0, 0), kBlue(0, 0, 255);

// A script line that traces width, height and transparent of `b`.
const char* kTraceSize = "trace(b.width + \" \" + b.height + \" \" + b.transparent);";

// A refused size does not make the constructor fail outright: the script still gets an object,
// whose width, height and transparent all read -1.
TEST(BitmapData, ConstructorLimitsAndFill) {
    struct Case {
        const char* args;
        std::string traced;
    };
    // Each side may be 1 to 2880, tested on both sides of the upper limit and for each axis alone.
    // Zero, a negative number and text that is no number are refused like 2881. The first case
    // also fixes that transparent is true when left out.
    const Case cases[] = {
        {"2880, 2880", "2880 2880 true\n"},
        {"1, 1, false", "1 1 false\n"},
        {"2881, 10", "-1 -1 -1\n"},
        {"10, 2881", "-1 -1 -1\n"},
        {"0, 10", "-1 -1 -1\n"},
        {"10, -3", "-1 -1 -1\n"},
        {"\"x\", 4", "-1 -1 -1\n"},
    };
    for (const Case& c : cases) {
        ScriptedScene scene(std::string("var b = new flash.display.BitmapData(") + c.args + ");" +
                            kTraceSize);
        EXPECT_EQ(scene.traced(), c.traced) << c.args;
    }
    // The fill as getPixel32 gives it back (signed), on transparent and opaque bitmaps.
    struct Fill {
        const char* args;
        std::uint32_t argb;
    };
    // An opaque bitmap drops the given alpha and stores 255, so 0x80FF0000 comes back as
    // 0xFFFF0000, while a transparent one keeps the 0x80. With no arguments after the size the
    // fill is opaque white.
    for (const Fill f : {Fill{"2, 2", 0xFFFFFFFF}, Fill{"2, 2, true, 0x80FF0000", 0x80FF0000},
                         Fill{"2, 2, false, 0x80FF0000", 0xFFFF0000}, Fill{"2, 2, true, 0", 0}}) {
        ScriptedScene scene(std::string("var b = new flash.display.BitmapData(") + f.args +
                            "); trace(b.getPixel32(1, 1)); trace(b.getPixel(1, 1));");
        // getPixel32 gives a signed 32-bit number and getPixel only the low 24 bits. The default
        // fill 0xFFFFFFFF therefore traces as -1 and then 16777215.
        EXPECT_EQ(scene.traced(), std::to_string(std::int32_t(f.argb)) + "\n" +
                                      std::to_string(f.argb & 0xFFFFFF) + "\n")
            << f.args;
    }
}

// After dispose() the object is still there, but its size properties read -1 just as for a refused
// size, getPixel32 gives -1 and clone() gives undefined instead of a new bitmap.
TEST(BitmapData, MethodsOnADisposedBitmapDoNothing) {
    ScriptedScene scene(std::string(R"(
        var b = new flash.display.BitmapData(4, 4, true, 0xFF00FF00);
        b.dispose();
        b.setPixel32(1, 1, 0xFFFFFFFF);
        trace(b.getPixel32(1, 1));
        trace(b.clone());
    )") + kTraceSize);
    EXPECT_EQ(scene.traced(), "-1\nundefined\n-1 -1 -1\n");
}

// The steps build on each other, so a change to one moves the values expected later. The flood
// starts at the transparent corner and runs round the 3x3 square, which keeps 0x336699 (3368601).
// setPixel takes no alpha and the pixel stays opaque; the "| 0" makes the literal signed, as
// getPixel32 is. threshold then counts and recolours the 55 red pixels.
TEST(BitmapData, PixelMethodsByScript) {
    // compare() gives 0 for equal bitmaps, a bitmap of differences for unequal ones, and a code
    // when it cannot compare: -3 for another width, -4 for another height, -1 for something that
    // is no bitmap. Here blue 0xFF against 0xFE leaves 1 at the corner, and the untouched
    // neighbour gives 0. hitTest looks at alpha, so the opaque pixel hits at 255 and the cleared
    // bitmap misses even at 1.
    ScriptedScene scene(R"(
        var b = new flash.display.BitmapData(8, 8, true, 0);
        b.fillRect(new flash.geom.Rectangle(2, 2, 3, 3), 0xFF336699);
        trace(b.getColorBoundsRect(0xFFFFFFFF, 0xFF336699, true));
        b.floodFill(0, 0, 0xFFFF0000);
        trace(b.getPixel(7, 7) + " " + b.getPixel(3, 3));
        b.setPixel(3, 3, 0x123456);
        trace(b.getPixel32(3, 3) == (0xFF123456 | 0));
        var n = b.threshold(b, b.rectangle, new flash.geom.Point(0, 0), "==", 0xFFFF0000,
                            0xFF0000FF, 0xFFFFFFFF, false);
        trace(n + " " + b.getPixel(0, 0));
        var c = b.clone();
        trace(b.compare(c));
        c.setPixel(0, 0, 0x0000FE);
        var d = b.compare(c);
        trace(d.getPixel(0, 0) + " " + d.getPixel32(1, 0));
        trace(b.compare(new flash.display.BitmapData(3, 8)) + " " +
              b.compare(new flash.display.BitmapData(8, 3)) + " " + b.compare(5));
        trace(b.hitTest(new flash.geom.Point(0, 0), 255, new flash.geom.Point(3, 3)));
        b.fillRect(b.rectangle, 0);
        trace(b.hitTest(new flash.geom.Point(0, 0), 1, new flash.geom.Rectangle(0, 0, 8, 8)));
        b.scroll(2, 0);
    )");
    // 8x8 minus the 3x3 square, all red, become blue.
    EXPECT_EQ(scene.traced(), "(x=2, y=2, w=3, h=3)\n16711680 3368601\ntrue\n" +
                                  std::to_string(64 - 9) + " 255\n0\n1 0\n-3 -4 -1\ntrue\nfalse\n");
}

TEST(BitmapData, AttachedBitmapShowsAndFollowsChanges) {
    // On stage the bitmap covers x 10 to 30 and y 30 to 40. The probes at 29,39 and at 9, 31 and
    // 41 lie close to its edges, so a small shift or a wrong size shows up.
    ScriptedScene scene(R"(
        var b = new flash.display.BitmapData(20, 10, false, 0xFFFF0000);
        _root.createEmptyMovieClip("holder", 1);
        holder._x = 10; holder._y = 30;
        holder.attachBitmap(b, 1);
        var frames = 0;
        _root.onEnterFrame = function() {
            frames++;
            if (frames == 1) b.fillRect(new flash.geom.Rectangle(0, 0, 10, 10), 0xFF0000FF);
        };
    )");
    QImage image = scene.render();
    EXPECT_TRUE(near(at(image, 15, 35), kRed));
    EXPECT_TRUE(near(at(image, 29, 39), kRed));
    EXPECT_TRUE(near(at(image, 9, 35), kWhite));
    EXPECT_TRUE(near(at(image, 31, 35), kWhite));
    EXPECT_TRUE(near(at(image, 15, 41), kWhite));
    // The script only changes pixels and touches no clip, yet the player's version has to rise, or
    // whoever watches it would not know that the picture is out of date.
    const std::uint64_t before = scene.player().version();
    // The handler paints in its first run only, over the bitmap's left ten columns. These are x 10
    // to 20 on stage, so 15 turns blue and 25 stays red.
    scene.advance(1);
    EXPECT_GT(scene.player().version(), before);
    image = scene.render();
    EXPECT_TRUE(near(at(image, 15, 35), kBlue));
    EXPECT_TRUE(near(at(image, 25, 35), kRed));
    EXPECT_TRUE(scene.warnings().empty());
}

TEST(BitmapData, DrawOfAClipWithMatrixColourAndClip) {
    // A red square of 10 pixels drawn by script, drawn into the bitmap through each argument.
    const std::string square = R"(
        _root.createEmptyMovieClip("s", 1);
        s.beginFill(0xFF0000); s.moveTo(0, 0); s.lineTo(10, 0); s.lineTo(10, 10);
        s.lineTo(0, 10); s.endFill();
        s._x = 500;  // its own place on stage does not count
        var b = new flash.display.BitmapData(40, 40, false, 0xFFFFFFFF);
    )";
    struct Case {
        const char* draw;
        int x, y;
        std::uint32_t rgb;
    };
    // The matrix doubles the square and moves it to x 10 to 30, y 20 to 40, so 29,39 is its last
    // pixel and 9,25 lies just outside. The colour transform multiplies red by 0 and adds 255 to
    // blue, which turns red into pure blue. The clip rectangle ends at x 5, so 7,5 keeps the white
    // it had.
    const Case cases[] = {
        {"b.draw(s);", 5, 5, 0xFF0000},
        {"b.draw(s);", 15, 5, 0xFFFFFF},
        {"b.draw(s, new flash.geom.Matrix(2, 0, 0, 2, 10, 20));", 29, 39, 0xFF0000},
        {"b.draw(s, new flash.geom.Matrix(2, 0, 0, 2, 10, 20));", 9, 25, 0xFFFFFF},
        {"b.draw(s, null, new flash.geom.ColorTransform(0, 1, 1, 1, 0, 0, 255, 0));", 5, 5,
         0x0000FF},
        {"b.draw(s, null, null, null, new flash.geom.Rectangle(0, 0, 5, 40));", 7, 5, 0xFFFFFF},
        {"b.draw(s, null, null, null, new flash.geom.Rectangle(0, 0, 5, 40));", 2, 5, 0xFF0000},
        // Multiply over white leaves the square's red.
        {"b.draw(s, null, null, \"multiply\");", 5, 5, 0xFF0000},
        // Difference of red against white is cyan.
        {"b.draw(s, null, null, \"difference\");", 5, 5, 0x00FFFF},
    };
    for (const Case& c : cases) {
        // A new scene for each case starts from a white bitmap, so no draw sees the result of
        // another.
        ScriptedScene scene(square + c.draw + "trace(b.getPixel(" + std::to_string(c.x) + ", " +
                            std::to_string(c.y) + "));");
        EXPECT_EQ(scene.traced(), std::to_string(c.rgb) + "\n") << c.draw << " at " << c.x;
    }
}

// The bitmap is source and target at once. The fill makes columns 0 to 5 red and the first draw,
// moved by 5, extends that to 10. The four probes fall one in each stretch of five columns.
TEST(BitmapData, DrawnIntoItselfReadsThePixelsAsTheyWere) {
    ScriptedScene scene(R"(
        var b = new flash.display.BitmapData(20, 4, false, 0xFFFFFFFF);
        b.fillRect(new flash.geom.Rectangle(0, 0, 5, 4), 0xFFFF0000);
        b.draw(b, new flash.geom.Matrix(1, 0, 0, 1, 5, 0));
        b.draw(b, new flash.geom.Matrix(1, 0, 0, 1, 10, 0));
        trace(b.getPixel(2, 1) + " " + b.getPixel(7, 1) + " " + b.getPixel(12, 1) + " " +
              b.getPixel(17, 1));
    )");
    // The second draw copies the red of 0..10 to 10..20.
    EXPECT_EQ(scene.traced(), "16711680 16711680 16711680 16711680\n");
}

TEST(BitmapData, LoadBitmapByLinkageAndApplyFilter) {
    // A 4x2 bitmap exported as "tile": left half blue, right half red.
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) pixels.push_back(x < 2 ? 0xFF0000FFu : 0xFFFF0000u);
    // The first tag defines the bitmap under id 7 and the second exports that id by name;
    // loadBitmap finds it by the name alone, and an unknown name gives undefined.
    std::vector<Tag> tags = {
        {kDefineBitsLossless, defineBitsLossless(7, 5, 4, 2, 0, losslessPixels(1, pixels))},
        {kExportAssets, assetList({{7, "tile"}})},
    };
    // applyFilter returns 0 when it worked. The blur spreads the single white pixel, so its alpha
    // drops below 255 and its neighbour's rises above 0, while the corner four pixels away stays
    // empty. The ">>>" keeps the sign of getPixel32 out of the shifted alpha. generateFilterRect
    // grows the rectangle by half the blur on each side: 9 + 4 is 13 wide and 9 + 6 is 15 high.
    ScriptedScene scene(R"(
        var t = flash.display.BitmapData.loadBitmap("tile");
        trace(t.width + " " + t.height + " " + t.getPixel(0, 1) + " " + t.getPixel(3, 0));
        trace(flash.display.BitmapData.loadBitmap("none"));
        var b = new flash.display.BitmapData(9, 9, true, 0);
        b.setPixel32(4, 4, 0xFFFFFFFF);
        trace(b.applyFilter(b, b.rectangle, new flash.geom.Point(0, 0),
                            new flash.filters.BlurFilter(4, 4, 1)));
        trace((b.getPixel32(4, 4) >>> 24) < 255 && (b.getPixel32(5, 4) >>> 24) > 0);
        trace(b.getPixel32(0, 0));
        trace(b.generateFilterRect(b.rectangle, new flash.filters.BlurFilter(4, 6, 1)));
    )",
                        100, 100, tags);
    EXPECT_EQ(scene.traced(),
              "4 2 255 16711680\nundefined\n0\ntrue\n0\n(x=-2, y=-3, w=13, h=15)\n");
}

// Random output is pinned down without knowing the generator. Low and high are both 100, so every
// noise value is 100, and channel 2 puts it in green alone: 100 << 8. The Perlin noise is asked
// for in greyscale, so red must equal blue whatever the value is.
TEST(BitmapData, NoiseAndPerlinNoiseByScript) {
    ScriptedScene scene(R"(
        var b = new flash.display.BitmapData(16, 16, false, 0);
        b.noise(3, 100, 100, 2, false);
        trace(b.getPixel(5, 5));
        var p = new flash.display.BitmapData(32, 32, false, 0);
        p.perlinNoise(8, 8, 3, 12, false, true, 7, true);
        var v = p.getPixel(10, 10);
        trace(((v >> 16) & 255) == (v & 255));
    )");
    EXPECT_EQ(scene.traced(), std::to_string(100 << 8) + "\ntrue\n");
}

// A 2x2 checker of red and blue, scaled ten times by the fill's matrix over a 40x40 square.
TEST(BitmapData, BitmapFillRepeatsOrReachesOnAndShowsChanges) {
    const std::string checker = R"(
        var b = new flash.display.BitmapData(2, 2, false, 0xFFFF0000);
        b.setPixel(1, 0, 0x0000FF); b.setPixel(0, 1, 0x0000FF);
        _root.createEmptyMovieClip("d", 1);
        function paint(repeat) {
            d.clear();
            d.beginBitmapFill(b, new flash.geom.Matrix(10, 0, 0, 10, 0, 0), repeat, false);
            d.moveTo(0, 0); d.lineTo(40, 0); d.lineTo(40, 40); d.lineTo(0, 40); d.endFill();
        }
    )";
    struct Case {
        const char* call;
        int x, y;
        QColor expected;
    };
    // One bitmap pixel covers ten on stage, so the pattern repeats every 20. At 25,5 the column is
    // 2: repeating wraps it to 0, which is red, and not repeating holds it at the last column, 1,
    // which is blue. At 35,35 both axes are held at 1, which is red again.
    const Case cases[] = {
        {"paint(true);", 5, 5, kRed},    {"paint(true);", 15, 5, kBlue},
        {"paint(true);", 25, 5, kRed},   {"paint(true);", 5, 35, kBlue},
        {"paint(false);", 25, 5, kBlue}, {"paint(false);", 35, 35, kRed},
        {"paint(true);", 45, 5, kWhite},  // outside the square
    };
    for (const Case& c : cases) {
        ScriptedScene scene(checker + c.call);
        EXPECT_TRUE(near(at(scene.render(Renderer::Quality::Low), c.x, c.y), c.expected))
            << c.call << " at " << c.x << "," << c.y;
        EXPECT_TRUE(scene.warnings().empty()) << c.call;
    }
    // paint() is not called again after the pixel changes, so the fill has to follow the live
    // bitmap and not a picture taken when it was drawn.
    ScriptedScene live(checker + R"(
        paint(true);
        _root.onEnterFrame = function() { b.setPixel(0, 0, 0x00FF00); };
    )");
    EXPECT_TRUE(near(at(live.render(Renderer::Quality::Low), 5, 5), kRed));
    const std::uint64_t before = live.player().version();
    live.advance(1);
    EXPECT_GT(live.player().version(), before);
    EXPECT_TRUE(near(at(live.render(Renderer::Quality::Low), 5, 5), QColor(0, 255, 0)));
    // 25,25 shows the same bitmap pixel in the next repeat, so the change must reach every tile.
    EXPECT_TRUE(near(at(live.render(Renderer::Quality::Low), 25, 25), QColor(0, 255, 0)));
}

// Hostile scripts: bitmaps at the size limit made in a loop, noise over the largest bitmap each
// frame, a bitmap drawn into itself over and over. Each frame stays bounded.
TEST(BitmapData, HostileUsesStayBounded) {
    // Each bitmap in the loop replaces the last in "big", so only one stays reachable; at four
    // bytes a pixel, 200 of them would take over 6 GB. A frame then asks for noise over about 8.3
    // million pixels, 100 draws of a 512-pixel square and 16 octaves of Perlin noise.
    ScriptedScene scene(R"(
        for (var i = 0; i < 200; i++) { var big = new flash.display.BitmapData(2880, 2880); }
        var n = new flash.display.BitmapData(2880, 2880, false, 0);
        var s = new flash.display.BitmapData(512, 512, false, 0xFFFF0000);
        _root.onEnterFrame = function() {
            n.noise(getTimer());
            for (var k = 0; k < 100; k++) s.draw(s, new flash.geom.Matrix(0.5, 0, 0, 0.5, 1, 1));
            n.perlinNoise(100, 100, 16, 1, true, true, 15);
        };
        trace("made");
    )");
    const auto start = std::chrono::steady_clock::now();
    scene.advance(4);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(scene.traced(), "made\n");
    // A count above zero shows that the limit was really reached, and that the time below is not
    // just the mark of a fast computer.
    EXPECT_GT(scene.player().warnings().bitmapWorkRefused, 0u);
    // Generous: each tick spends at most its allowance of pixels.
    EXPECT_LT(seconds, 30.0);
    // No pixel is checked here; the stage only has to render after work was refused.
    scene.render();
}

}  // namespace
}  // namespace swf::testing
