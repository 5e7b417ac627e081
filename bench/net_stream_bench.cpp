// NetStream playing cost: a 640x480 FLV at 30 frames a second (Sorenson H.263, a key frame
// every 30 frames, encoded once by the ffmpeg command) played by a movie's script through
// NetConnection, NetStream and a Video, as Flash 7 and 8 players did it; the script seeks back
// to the start at NetStream.Play.Stop, so every iteration decodes a picture.
//
// BM_NetStreamDecodeAndDraw640x480: each iteration is one movie frame - the streams' clocks
// move a thirtieth of a second (ScriptVideo::tick), the player steps and the renderer decodes
// the stream's picture of that time and draws the stage at its own size. "core_share" is the
// process's CPU time per second of video: the goal is at most 0.25 (a quarter of one core).

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <memory>

#include "as_compiler.h"
#include "bench_application.h"
#include "ffmpeg_clips.h"
#include "swf/format/movie.h"
#include "swf/player/player.h"
#include "swf/render/renderer.h"
#include "swf/script/script_engine.h"
#include "swf/video/script_video.h"
#include "video_writer.h"

namespace {

using namespace swf::testing;

constexpr double kRate = 30;

// The whole file arrives at the first tick, as from a local folder.
class LocalFiles : public swf::video::StreamLoader, public swf::script::ScriptHost {
  public:
    explicit LocalFiles(const Bytes& flv) : flv_(flv) {}
    int openStream(const std::string&) override { return pending_ = 1; }
    void cancelStream(int) override { pending_ = 0; }
    double elapsedMs() override { return clockMs; }
    void deliver(swf::video::ScriptVideo& video) {
        if (!pending_) return;
        video.received(pending_, flv_, std::int64_t(flv_.size()));
        video.ended(pending_, true);
        pending_ = 0;
    }
    double clockMs = 0;

  private:
    const Bytes& flv_;
    int pending_ = 0;
};

void BM_NetStreamDecodeAndDraw640x480(benchmark::State& state) {
    ensureBenchApplication();
    static const Clip clip = [] {
        ClipSpec spec;
        spec.width = 640;
        spec.height = 480;
        spec.frames = 90;
        spec.keyInterval = 30;
        spec.rate = int(kRate);
        spec.pattern = "testsrc2";
        return encodeClip(spec);
    }();
    const std::string loop = compileScript(R"(
        ns.onStatus = function (info) {
            if (info.code == "NetStream.Play.Stop") ns.seek(0);
        };
    )");
    auto movie = std::make_shared<const swf::Movie>(
        swf::parseMovie(netStreamMovie("clip.flv", 640, 480, 2, kRate, loop + "\nstop")));
    LocalFiles files(clip.flv);
    swf::script::Settings settings;
    settings.swfVersion = movie->header.version;
    auto engine = std::make_unique<swf::script::ScriptEngine>(movie, settings, files);
    auto video = std::make_unique<swf::video::ScriptVideo>(engine->vm(), files);
    swf::Player player(movie, swf::PlayerLimits{}, std::move(engine));
    swf::Renderer renderer(*movie);
    renderer.showAttachedVideo(&video->attached());
    QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
    const QTransform view = swf::Renderer::actualSize(player.stageRect());
    for (auto _ : state) {
        files.deliver(*video);
        video->tick();
        files.clockMs += 1000 / kRate;
        player.advance();
        QPainter painter(&image);
        renderer.draw(painter, player, view, swf::Renderer::Quality::High);
    }
    state.counters["core_share"] =
        benchmark::Counter(double(state.iterations()) / kRate,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The test pattern covers the stage: white means the stream never played.
    if (image.pixel(320, 240) == qRgb(255, 255, 255)) state.SkipWithError("no picture drawn");
    video.reset();  // before the machine it serves, which the player owns
}
BENCHMARK(BM_NetStreamDecodeAndDraw640x480)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
