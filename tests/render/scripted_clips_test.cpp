// Clips that scripts attach, duplicate, move, scale, rotate, fade, hide, remove and restack,
// drawn after the scripts ran, and compared with the picture the script must make: the same
// scene placed by the timeline alone, with the matrices and colour transforms the script's
// properties stand for.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "avm1_assembler.h"
#include "swf/player/player.h"
#include "swf/render/renderer.h"
#include "swf/script/script_engine.h"
#include "timeline_tags.h"

namespace swf::render {
namespace {

using namespace swf::testing;
using swf::testing::Matrix;

constexpr int kPx = 20;
constexpr std::uint16_t kRed = 2, kBlue = 4;  // sprites holding a 20x20 pixel box

// A 100x60 pixel white stage with the two boxes defined and exported as "red" and "blue", and
// these frames after.
Bytes sceneMovie(const std::vector<std::vector<Tag>>& frames) {
    MovieBuilder b;
    b.version(8)
        .frameRate(20)
        .stage(swf::testing::Rect{0, 100 * kPx, 0, 60 * kPx})
        .background(255, 255, 255);
    const std::vector<Tag> library = {
        rectShapeTag(1, 20 * kPx, 20 * kPx, Color{255, 0, 0}),
        spriteTag(kRed, {{placeTag(1, 1)}}),
        rectShapeTag(3, 20 * kPx, 20 * kPx, Color{0, 0, 255}),
        spriteTag(kBlue, {{placeTag(1, 3)}}),
        {kExportAssets, assetList({{kRed, "red"}, {kBlue, "blue"}})},
    };
    for (const Tag& t : library) b.tag(t.code, t.body);
    for (const auto& tags : frames) addFrame(b, tags);
    return b.build();
}

Tag script(const std::string& source) {
    return actionTag(assemble(source));
}

// A placement as the timeline makes it: a sprite at (x, y) pixels, with an optional instance
// name, matrix terms and alpha multiplier (8.8).
struct Placed {
    std::uint16_t depth;
    std::uint16_t sprite;
    double x, y;
    std::string name = {};
    Matrix matrix = {};
    int alpha = 256;
};

Tag place(const Placed& p) {
    Place tag;
    tag.depth = p.depth;
    tag.characterId = p.sprite;
    tag.name = p.name;
    tag.hasMatrix = true;
    tag.matrix = p.matrix;
    tag.matrix.translateX = static_cast<std::int32_t>(p.x * kPx);
    tag.matrix.translateY = static_cast<std::int32_t>(p.y * kPx);
    if (p.alpha != 256) {
        tag.hasColorTransform = true;
        tag.colorTransform.hasMult = true;
        tag.colorTransform.mult[3] = static_cast<std::int16_t>(p.alpha);
    }
    return placeTag(tag);
}

// Assembly for the statements the scenes use; `path` is a variable naming a clip, values are
// the assembler's push operands.
std::string setProperty(const std::string& path, const std::string& property,
                        const std::string& value) {
    return "push \"" + path + "\"\ngetVariable\npush \"" + property + "\", " + value +
           "\nsetMember\n";
}

std::string callMethod(const std::string& path, const std::string& method,
                       std::vector<std::string> args) {
    std::string s;
    for (auto a = args.rbegin(); a != args.rend(); ++a) s += "push " + *a + "\n";
    s += "push " + std::to_string(args.size()) + ", \"" + path + "\"\ngetVariable\npush \"" +
         method + "\"\ncallMethod\npop\n";
    return s;
}

class Scene {
  public:
    explicit Scene(const Bytes& swf) : movie_(std::make_shared<const Movie>(parseMovie(swf))) {
        auto engine = std::make_unique<script::ScriptEngine>(movie_, script::Settings{}, host_);
        player_ = std::make_unique<Player>(movie_, PlayerLimits{}, std::move(engine));
        renderer_ = std::make_unique<Renderer>(*movie_);
    }
    // The picture at a tick: 1 is the first frame, as the player builds it; each tick after
    // is one frame interval on.
    QImage drawnAt(int tick) {
        for (int i = 1; i < tick; ++i) {
            host_.now += 1000.0 / player_->frameRate();
            player_->advance();
        }
        const swf::Rect stage = player_->stageRect();
        QImage image(stage.width() / kPx, stage.height() / kPx, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        renderer_->draw(painter, *player_, Renderer::actualSize(stage), Renderer::Quality::High);
        return image;
    }

  private:
    struct Host : script::ScriptHost {
        double elapsedMs() override { return now; }
        double now = 0;
    } host_;
    std::shared_ptr<const Movie> movie_;
    std::unique_ptr<Player> player_;
    std::unique_ptr<Renderer> renderer_;
};

// Channels differ by at most 2 (antialiased edges of a transform reached two ways).
bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
           std::abs(qBlue(a) - qBlue(b)) <= 2;
}

struct ScriptedScene {
    const char* name;
    std::vector<std::vector<Tag>> scripted;
    std::vector<std::vector<Tag>> expected;  // placed by the timeline alone
    int tick;
    QPoint probe;  // a pixel whose colour the script decides
    QRgb probeColor;
};

void PrintTo(const ScriptedScene& s, std::ostream* os) {
    *os << s.name;
}

class ScriptedClips : public ::testing::TestWithParam<ScriptedScene> {};

TEST_P(ScriptedClips, DrawTheSceneTheScriptMade) {
    const ScriptedScene& c = GetParam();
    const QImage got = Scene(sceneMovie(c.scripted)).drawnAt(c.tick);
    const QImage want = Scene(sceneMovie(c.expected)).drawnAt(c.tick);
    EXPECT_TRUE(near(got.pixel(c.probe), c.probeColor))
        << std::hex << got.pixel(c.probe) << " at " << c.probe.x() << "," << c.probe.y();
    ASSERT_EQ(got.size(), want.size());
    int differing = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (!near(got.pixel(x, y), want.pixel(x, y))) ++differing;
    EXPECT_EQ(differing, 0);
}

const QRgb kRedPixel = qRgb(255, 0, 0), kBluePixel = qRgb(0, 0, 255),
           kWhitePixel = qRgb(255, 255, 255);

Matrix scaled(double sx, double sy) {
    Matrix m;
    m.scaleX = sx;
    m.scaleY = sy;
    return m;
}

const ScriptedScene kScenes[] = {
    {"Attached",
     {{script(callMethod("_root", "attachMovie", {"\"red\"", "\"r\"", "1"}) +
              setProperty("r", "_x", "30") + setProperty("r", "_y", "20") + "stop")}},
     {{place({1, kRed, 30, 20})}},
     2,
     {40, 30},
     kRedPixel},
    {"DuplicatedAndMoved",
     {{place({1, kRed, 10, 10, "a"}), script(callMethod("a", "duplicateMovieClip", {"\"b\"", "5"}) +
                                             setProperty("b", "_x", "60") + "stop")}},
     {{place({1, kRed, 10, 10}), place({2, kRed, 60, 10})}},
     2,
     {70, 20},
     kRedPixel},
    // _xscale 200 and _rotation 90: the box's x axis runs down the stage, 40 pixels long.
    {"ScaledAndRotated",
     {{place({1, kRed, 50, 10, "a"}),
       script(setProperty("a", "_xscale", "200") + setProperty("a", "_rotation", "90") + "stop")}},
     {{place({1, kRed, 50, 10, "", Matrix{0, 0, 2, -1, 0, 0}})}},
     2,
     {40, 45},
     kRedPixel},
    {"Faded",
     {{place({1, kRed, 10, 10, "a"}), script(setProperty("a", "_alpha", "50") + "stop")}},
     {{place({1, kRed, 10, 10, "", {}, 128})}},
     2,
     {20, 20},
     qRgb(255, 127, 127)},
    {"Hidden",
     {{place({1, kRed, 10, 10, "a"}), script(setProperty("a", "_visible", "false") + "stop")}},
     {{}},
     2,
     {20, 20},
     kWhitePixel},
    // Red under blue by the timeline; swapped, red is drawn over the square they share.
    {"Restacked",
     {{place({1, kRed, 10, 10, "a"}), place({2, kBlue, 20, 20, "b"}),
       script("push \"b\"\ngetVariable\npush 1\n"
              "push \"a\"\ngetVariable\n"
              "push \"swapDepths\"\ncallMethod\npop\nstop")}},
     {{place({1, kBlue, 20, 20}), place({2, kRed, 10, 10})}},
     2,
     {25, 25},
     kRedPixel},
    // The handler runs on every tick after the one that set it: 10 + 3 * 10 at tick 4.
    {"MovedEachFrame",
     {{place({1, kRed, 10, 10, "a"}), script(R"(
           push "a"
           getVariable
           push "onEnterFrame"
           function () {
             push "this"
             getVariable
             push "_x", "this"
             getVariable
             push "_x"
             getMember
             push 10
             add2
             setMember
           }
           setMember
           stop
       )")}},
     {{place({1, kRed, 40, 10})}},
     4,
     {45, 15},
     kRedPixel},
    {"AttachedThenRemoved",
     {{script(callMethod("_root", "attachMovie", {"\"red\"", "\"r1\"", "1"}) +
              callMethod("_root", "attachMovie", {"\"blue\"", "\"r2\"", "2"}) +
              setProperty("r2", "_x", "50") + callMethod("r1", "removeMovieClip", {}) + "stop")}},
     {{place({1, kBlue, 50, 0})}},
     2,
     {5, 5},
     kWhitePixel},
    // Once a script has moved it, the timeline's later move leaves the instance alone.
    {"TimelineKeepsOffWhatAScriptMoved",
     {{place({1, kRed, 10, 10, "a"}), script(setProperty("a", "_y", "30"))},
      {moveTag(1, 60 * kPx, 10 * kPx), script("stop")}},
     {{place({1, kRed, 10, 30})}, {script("stop")}},
     3,
     {15, 35},
     kRedPixel},
    // A clip attached inside a half-width clip is placed and drawn in its parent's space.
    {"AttachedInsideAScaledClip",
     {{script(callMethod("_root", "attachMovie", {"\"red\"", "\"r\"", "1"}) +
              setProperty("r", "_x", "20") + setProperty("r", "_y", "20") +
              setProperty("r", "_xscale", "50") +
              callMethod("r", "attachMovie", {"\"blue\"", "\"inner\"", "1"}) +
              setProperty("r.inner", "_x", "20") + "stop")}},
     {{place({1, kRed, 20, 20, "", scaled(0.5, 1)}),
       place({2, kBlue, 30, 20, "", scaled(0.5, 1)})}},
     2,
     {35, 30},
     kBluePixel},
};

INSTANTIATE_TEST_SUITE_P(Scenes, ScriptedClips, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace swf::render
