// flash.filters.DisplacementMapFilter: its members and clone, BitmapData.applyFilter in every
// mode, a map smaller than the bitmap placed by mapPoint, and the filter on a clip drawn by
// the renderer; expected pixels worked out here from the filter's rule.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scripted_scene.h"

namespace swf::testing {
namespace {

constexpr std::uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF;

// The rule on one row: each pixel takes the one `shift` further, and what falls off the row
// is wrapped, clamped, kept or the colour.
std::vector<std::uint32_t> displacedRow(const std::vector<std::uint32_t>& in, int shift,
                                        const std::string& mode, std::uint32_t color) {
    const int n = int(in.size());
    std::vector<std::uint32_t> out;
    for (int x = 0; x < n; ++x) {
        const int from = x + shift;
        if (from >= 0 && from < n)
            out.push_back(in[std::size_t(from)]);
        else if (mode == "wrap")
            out.push_back(in[std::size_t(((from % n) + n) % n)]);
        else if (mode == "clamp")
            out.push_back(in[std::size_t(std::clamp(from, 0, n - 1))]);
        else if (mode == "ignore")
            out.push_back(in[std::size_t(x)]);
        else
            out.push_back(color);
    }
    return out;
}

std::string hexLine(const std::vector<std::uint32_t>& pixels) {
    std::string line;
    char buffer[16];
    for (std::uint32_t p : pixels) {
        std::snprintf(buffer, sizeof buffer, "%x ", p);
        line += buffer;
    }
    return line;
}

TEST(DisplacementMap, ApplyFilterMovesPixelsByTheMapInEveryMode) {
    // A map of red 192 with scaleX 8: (192 - 128) * 8 / 256 = 2 pixels to the right.
    const std::vector<std::uint32_t> row = {R, G, B, W};
    for (const std::string mode : {"wrap", "clamp", "ignore", "color"}) {
        SCOPED_TRACE(mode);
        ScriptedScene scene(R"(
            var src = new flash.display.BitmapData(4, 1, true, 0);
            src.setPixel32(0, 0, 0xFFFF0000); src.setPixel32(1, 0, 0xFF00FF00);
            src.setPixel32(2, 0, 0xFF0000FF); src.setPixel32(3, 0, 0xFFFFFFFF);
            var map = new flash.display.BitmapData(4, 1, false, 0xC00000);
            var f = new flash.filters.DisplacementMapFilter(map, new flash.geom.Point(0, 0),
                1, 2, 8, 0, ")" +
                            mode + R"(", 0xFF00FF, 1);
            var out = new flash.display.BitmapData(4, 1, true, 0);
            trace(out.applyFilter(src, src.rectangle, new flash.geom.Point(0, 0), f));
            var line = "";
            for (var x = 0; x < 4; x++) line += (out.getPixel32(x, 0) >>> 0).toString(16) + " ";
            trace(line);
        )");
        EXPECT_EQ(scene.traced(), "0\n" + hexLine(displacedRow(row, 2, mode, 0xFFFF00FF)) + "\n");
    }
}

TEST(DisplacementMap, TheMapReachesOnlyWhereMapPointPutsIt) {
    // A 3x3 bitmap, a column of colours a row; a 1x1 map at (1, 1) of green 64 with scaleY 4
    // moves that pixel's source (64 - 128) * 4 / 256 = one row up; the rest stays.
    ScriptedScene scene(R"(
        var src = new flash.display.BitmapData(3, 3, false, 0);
        for (var y = 0; y < 3; y++)
            for (var x = 0; x < 3; x++) src.setPixel(x, y, (y + 1) * 0x40 + x);
        var map = new flash.display.BitmapData(1, 1, false, 0x804000);
        var f = new flash.filters.DisplacementMapFilter(map, new flash.geom.Point(1, 1),
            1, 2, 100, 4, "clamp");
        var out = new flash.display.BitmapData(3, 3, false, 0);
        out.applyFilter(src, src.rectangle, new flash.geom.Point(0, 0), f);
        var line = "";
        for (var y = 0; y < 3; y++)
            for (var x = 0; x < 3; x++) line += out.getPixel(x, y).toString(16) + " ";
        trace(line);
    )");
    // Red 128 for x: no move sideways, whatever scaleX.
    EXPECT_EQ(scene.traced(), "40 41 42 80 41 82 c0 c1 c2 \n");
}

TEST(DisplacementMap, MembersDefaultsAndCopies) {
    ScriptedScene scene(R"(
        var d = new flash.filters.DisplacementMapFilter();
        trace(d.mapBitmap + " " + d.mapPoint + " " + d.componentX + " " + d.scaleX + " " +
              d.mode + " " + d.color + " " + d.alpha);
        var map = new flash.display.BitmapData(5, 6, false, 0x808080);
        var f = new flash.filters.DisplacementMapFilter(map, new flash.geom.Point(2, 3), 4, 8,
            10, -20, "ignore", 0x123456, 0.5);
        var c = f.clone();
        trace((c instanceof flash.filters.DisplacementMapFilter) + " " + c.mapBitmap.width + " " +
              c.mapPoint.y + " " + c.componentY + " " + c.scaleY + " " + c.mode + " " +
              c.color.toString(16) + " " + Math.round(c.alpha * 100));
        _root.createEmptyMovieClip("clip", 1);
        clip.filters = [f];
        var back = clip.filters[0];
        trace(back.mapBitmap.height + " " + back.mapPoint.x + " " + back.componentX);
        // An unknown mode is wrap.
        trace(new flash.filters.DisplacementMapFilter(map, null, 1, 1, 1, 1, "x").clone().mode);
    )");
    EXPECT_EQ(scene.traced(),
              "undefined (x=0, y=0) 0 0 wrap 0 0\n"
              "true 5 3 8 -20 ignore 123456 50\n"
              "6 2 4\n"
              "wrap\n");
}

TEST(DisplacementMap, ClipFilterMovesWhatTheClipShows) {
    // A 40x40 clip at (30, 30), red on its left half and blue on its right; a map of red 192
    // with scaleX 40 takes each pixel from (192 - 128) * 40 / 256 = 10 pixels to its right,
    // and what would come from past the clip is green.
    ScriptedScene scene(R"(
        _root.createEmptyMovieClip("c", 1);
        c.beginFill(0xFF0000); c.moveTo(0, 0); c.lineTo(20, 0); c.lineTo(20, 40);
        c.lineTo(0, 40); c.endFill();
        c.beginFill(0x0000FF); c.moveTo(20, 0); c.lineTo(40, 0); c.lineTo(40, 40);
        c.lineTo(20, 40); c.endFill();
        c._x = 30; c._y = 30;
        var map = new flash.display.BitmapData(40, 40, false, 0xC00000);
        c.filters = [new flash.filters.DisplacementMapFilter(map, new flash.geom.Point(0, 0),
            1, 1, 40, 0, "color", 0x00FF00, 1)];
    )");
    const QImage image = scene.render();
    EXPECT_TRUE(near(at(image, 35, 50), QColor(255, 0, 0)));
    EXPECT_TRUE(near(at(image, 45, 50), QColor(0, 0, 255)));  // red without the filter
    EXPECT_TRUE(near(at(image, 55, 50), QColor(0, 0, 255)));
    EXPECT_TRUE(near(at(image, 65, 50), QColor(0, 255, 0)));  // from past the clip
    EXPECT_TRUE(near(at(image, 80, 50), QColor(255, 255, 255)));
}

}  // namespace
}  // namespace swf::testing
