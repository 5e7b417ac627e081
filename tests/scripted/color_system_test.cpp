// Color and System, by what scripts trace and the pictures they make.

#include <gtest/gtest.h>

#include "scripted_scene.h"

namespace swf::testing {
namespace {

const char* kRedClip = R"(
    _root.createEmptyMovieClip("c", 1);
    c.beginFill(0xFF0000);
    c.lineTo(50, 0); c.lineTo(50, 50); c.lineTo(0, 50);
    c.endFill();
)";

TEST(ColorClass, SetRgbAndTransformsChangeTheClipsColours) {
    ScriptedScene scene(std::string(kRedClip) + R"(
        var col = new Color(c);
        col.setRGB(0x0000FF);
        trace(col.getRGB().toString(16));
        var t = col.getTransform();
        trace(t.ra + " " + t.bb + " " + t.aa);
    )");
    EXPECT_EQ(scene.traced(), "ff\n0 255 100\n");
    EXPECT_TRUE(near(at(scene.render(), 25, 25), QColor(0, 0, 255)));

    // Percentages and offsets; what the object leaves out stays.
    ScriptedScene half(std::string(kRedClip) + R"(
        var col = new Color("c");
        col.setTransform({ra: 50, gb: 100});
        var t = col.getTransform();
        trace(t.ra + " " + t.rb + " " + t.ga + " " + t.gb + " " + t.aa);
    )");
    EXPECT_EQ(half.traced(), "50 0 100 100 100\n");
    EXPECT_TRUE(near(at(half.render(), 25, 25), QColor(128, 100, 0), 2));

    // A Color of nothing answers nothing.
    ScriptedScene none("var col = new Color(missing); col.setRGB(0xFF); trace(col.getRGB());");
    EXPECT_EQ(none.traced(), "undefined\n");
}

TEST(SystemObject, Capabilities) {
    ScriptedScene scene(R"(
        var c = System.capabilities;
        trace(c.os + "|" + c.version + "|" + c.playerType + "|" + c.language);
        trace(c.hasAudio + " " + c.hasMP3 + " " + c.isDebugger + " " + c.hasVideoEncoder);
        trace(typeof c.screenResolutionX + " " + (c.screenResolutionX > 0));
        trace(c.serverString.indexOf("OS=Linux") >= 0);
        trace(c.serverString.indexOf("V=LNX%208%2C0%2C0%2C0") >= 0);
    )");
    EXPECT_EQ(scene.traced(),
              "Linux|LNX 8,0,0,0|StandAlone|en\ntrue true false false\nnumber true\ntrue\ntrue\n");
}

}  // namespace
}  // namespace swf::testing
