// What Flash 8 games spend their frames on when they paint at run time: a drawing-API scene of
// 10,000 segments cleared and drawn again every frame, and perlinNoise over 512x512 with four
// octaves every frame. Each iteration is one frame: the tick that runs the script, then (for
// the drawing) the picture of the 400x400 stage.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <memory>
#include <string>

#include "as_compiler.h"
#include "swf/format/movie.h"
#include "swf/player/player.h"
#include "swf/render/renderer.h"
#include "swf/script/script_engine.h"
#include "timeline_tags.h"

namespace {

using namespace swf::testing;

class QuietHost : public swf::script::ScriptHost {
  public:
    void trace(std::string_view) override {}
    double elapsedMs() override { return clockMs; }
    double clockMs = 0;
};

// A movie of one frame whose script sets up what each frame does, played with the renderer as
// its bitmaps' drawer.
struct ScriptedMovie {
    explicit ScriptedMovie(const std::string& source) {
        MovieBuilder b;
        b.version(8).frameRate(30).stage(Rect{0, 400 * 20, 0, 400 * 20});
        b.background(255, 255, 255);
        addFrame(b, {actionTag(compileActions(source))});
        movie = std::make_shared<const swf::Movie>(swf::parseMovie(b.build()));
        renderer = std::make_unique<swf::Renderer>(*movie);
        swf::script::Settings settings;
        settings.swfVersion = 8;
        auto engine = std::make_unique<swf::script::ScriptEngine>(movie, settings, host);
        engine->setBitmapDrawer(renderer.get());
        player = std::make_unique<swf::Player>(movie, swf::PlayerLimits{}, std::move(engine));
    }
    void tick() {
        host.clockMs += 1000.0 / 30;
        player->advance();
    }
    QuietHost host;
    std::shared_ptr<const swf::Movie> movie;
    std::unique_ptr<swf::Renderer> renderer;
    std::unique_ptr<swf::Player> player;
};

// 10,000 segments of a zigzag over the stage, in four colours, drawn again each frame.
void BM_DrawingApi10000Segments(benchmark::State& state) {
    ScriptedMovie m(R"(
        _root.createEmptyMovieClip("d", 1);
        var phase = 0;
        _root.onEnterFrame = function() {
            phase++;
            d.clear();
            for (var line = 0; line < 4; line++) {
                d.lineStyle(1, 0x3366CC * (line + 1), 100);
                d.moveTo(0, line * 100);
                for (var i = 0; i < 2500; i++)
                    d.lineTo((i * 7 + phase) % 400, line * 100 + (i % 2) * 90);
            }
        };
    )");
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    const QTransform view = swf::Renderer::actualSize(m.player->stageRect());
    for (auto _ : state) {
        m.tick();
        QPainter painter(&image);
        m.renderer->draw(painter, *m.player, view, swf::Renderer::Quality::High);
    }
    state.counters["segments"] = 10'000;
}
BENCHMARK(BM_DrawingApi10000Segments)->Unit(benchmark::kMillisecond);

void BM_PerlinNoise512Octaves4(benchmark::State& state) {
    ScriptedMovie m(R"(
        var b = new flash.display.BitmapData(512, 512, false, 0);
        var seed = 0;
        _root.onEnterFrame = function() {
            seed++;
            b.perlinNoise(128, 128, 4, seed, false, true, 7, false);
        };
    )");
    for (auto _ : state) m.tick();
    state.counters["pixels"] = 512 * 512;
}
BENCHMARK(BM_PerlinNoise512Octaves4)->Unit(benchmark::kMillisecond);

}  // namespace
