// Effects scripts set on clips: setMask, blendMode, filters, cacheAsBitmap.

#include <gtest/gtest.h>

#include "scripted_scene.h"

namespace swf::testing {
namespace {

// A clip `name` at `depth` filled with one colour over a box in pixels.
std::string box(const std::string& name, int depth, const char* color, int x0, int y0, int x1,
                int y1) {
    const std::string c = name + ".";
    return "_root.createEmptyMovieClip('" + name + "', " + std::to_string(depth) + ");" + c +
           "beginFill(" + color + ");" + c + "moveTo(" + std::to_string(x0) + "," +
           std::to_string(y0) + ");" + c + "lineTo(" + std::to_string(x1) + "," +
           std::to_string(y0) + ");" + c + "lineTo(" + std::to_string(x1) + "," +
           std::to_string(y1) + ");" + c + "lineTo(" + std::to_string(x0) + "," +
           std::to_string(y1) + ");" + c + "endFill();";
}

TEST(Effects, SetMaskShowsTheClipOnlyThroughTheMasksFills) {
    const std::string clips =
        box("pic", 1, "0xFF0000", 0, 0, 100, 100) + box("m", 2, "0x0000FF", 20, 20, 40, 40);
    ScriptedScene masked(clips + "m._x = 10; trace(pic.setMask(m));");
    EXPECT_EQ(masked.traced(), "true\n");
    QImage image = masked.render();
    EXPECT_TRUE(near(at(image, 40, 30), QColor(255, 0, 0)));  // through the moved mask
    EXPECT_TRUE(near(at(image, 25, 30), QColor(255, 255, 255)));
    EXPECT_TRUE(near(at(image, 80, 80), QColor(255, 255, 255)));

    // Taken away again, and a mask given to another clip leaves the first.
    ScriptedScene unmasked(clips + "pic.setMask(m); pic.setMask(null);");
    image = unmasked.render();
    EXPECT_TRUE(near(at(image, 80, 80), QColor(255, 0, 0)));
    EXPECT_TRUE(near(at(image, 30, 30), QColor(0, 0, 255)));
    ScriptedScene moved(clips + box("other", 3, "0x00FF00", 60, 60, 100, 100) +
                        "pic.setMask(m); other.setMask(m);");
    image = moved.render();
    EXPECT_TRUE(near(at(image, 10, 10), QColor(255, 0, 0)));  // pic whole again
    EXPECT_TRUE(near(at(image, 30, 30), QColor(255, 0, 0)));  // the mask is not drawn
    EXPECT_TRUE(near(at(image, 80, 80), QColor(255, 0, 0)));  // other shows nowhere
}

TEST(Effects, BlendModesByNameAndNumber) {
    ScriptedScene scene(box("under", 1, "0x00FF00", 0, 0, 100, 100) +
                        box("over", 2, "0xFF0000", 0, 0, 50, 100) + R"(
        trace(over.blendMode);
        over.blendMode = "multiply";
        trace(over.blendMode);
        over.blendMode = 7;
        trace(over.blendMode);
        over.blendMode = "nonsense";
        trace(over.blendMode);
        over.blendMode = "multiply";
        over.cacheAsBitmap = true;
        trace(over.cacheAsBitmap);
    )");
    EXPECT_EQ(scene.traced(), "normal\nmultiply\ndifference\ndifference\ntrue\n");
    const QImage image = scene.render();
    EXPECT_TRUE(near(at(image, 25, 50), QColor(0, 0, 0)));  // red times green
    EXPECT_TRUE(near(at(image, 75, 50), QColor(0, 255, 0)));
}

TEST(Effects, FiltersAreReadAsCopiesAndTakeEffectWhenSet) {
    ScriptedScene scene(box("c", 1, "0x000000", 30, 30, 70, 70) + R"(
        trace(c.filters.length);
        c.filters = [new flash.filters.BlurFilter(10, 10, 2),
                     new flash.filters.GlowFilter(0xFF0000, 0.5, 4, 4, 2, 1, true)];
        var f = c.filters;
        trace(f.length + " " + (f[0] instanceof flash.filters.BlurFilter) + " " + f[0].blurX +
              " " + f[0].quality + " " + f[1].color.toString(16) + " " + Math.round(f[1].alpha * 100) + " " +
              f[1].inner);
        f[0].blurX = 40;
        trace(c.filters[0].blurX);
        var copy = f[1].clone();
        trace(copy.blurY + " " + (copy instanceof flash.filters.GlowFilter));
        var d = new flash.filters.DropShadowFilter();
        trace(d.distance + " " + d.angle + " " + d.quality + " " + d.hideObject);
        c.filters = [new flash.filters.BlurFilter(10, 10, 2)];
    )");
    EXPECT_EQ(scene.traced(), "0\n2 true 10 2 ff0000 50 true\n10\n4 true\n4 45 1 false\n");
    const QImage image = scene.render();
    // The blur spreads the square's edge outwards.
    EXPECT_LT(qRed(image.pixel(28, 50)), 250);
    EXPECT_LT(qRed(image.pixel(50, 50)), 10);
    EXPECT_TRUE(near(at(image, 5, 5), QColor(255, 255, 255)));
}

}  // namespace
}  // namespace swf::testing
