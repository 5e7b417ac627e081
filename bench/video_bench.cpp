// Video playing cost: a 640x480 stream at 30 frames a second, Sorenson H.263 as Flash 6 to 8
// movies embed it (a key frame every 30 frames), encoded once by the ffmpeg command.
//
// BM_VideoDecodeAndDraw640x480: each iteration is one movie frame - the player steps, the
// renderer decodes the stream's next picture and draws the stage at its own size. The
// "core_share" counter is the process's CPU time per second of video: the goal is at most 0.25
// (a quarter of one core).
// BM_VideoDecode640x480: the decoding alone, one picture per iteration, for comparison; with
// the argument 1 the pictures are not deblocked (the deblocking filter's share).

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <memory>

#include "bench_application.h"
#include "ffmpeg_clips.h"
#include "swf/format/movie.h"
#include "swf/player/player.h"
#include "swf/render/renderer.h"
#include "swf/video/flv_file.h"
#include "swf/video/playback.h"
#include "video_writer.h"

namespace {

using namespace swf::testing;

constexpr double kRate = 30;

const Clip& clip() {
    static const Clip c = [] {
        ClipSpec spec;
        spec.width = 640;
        spec.height = 480;
        spec.frames = 90;
        spec.keyInterval = 30;
        spec.rate = int(kRate);
        spec.pattern = "testsrc2";
        return encodeClip(spec);
    }();
    return c;
}

void BM_VideoDecodeAndDraw640x480(benchmark::State& state) {
    ensureBenchApplication();
    const swf::video::FlvFile flv = swf::video::indexFlv(clip().flv);
    EmbeddedVideo v;
    v.width = 640;
    v.height = 480;
    for (const auto& p : flv.video) v.frames.emplace_back(p.packet.begin(), p.packet.end());
    auto movie =
        std::make_shared<swf::Movie>(swf::parseMovie(embeddedVideoMovie(v, {}, {}, kRate)));
    swf::Player player(movie);
    swf::Renderer renderer(*movie);
    QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
    const QTransform view = swf::Renderer::actualSize(player.stageRect());
    for (auto _ : state) {
        player.advance();
        QPainter painter(&image);
        renderer.draw(painter, player, view, swf::Renderer::Quality::High);
    }
    state.counters["core_share"] =
        benchmark::Counter(double(state.iterations()) / kRate,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VideoDecodeAndDraw640x480)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_VideoDecode640x480(benchmark::State& state) {
    const swf::video::FlvFile flv = swf::video::indexFlv(clip().flv);
    std::vector<swf::video::EncodedFrame> frames;
    for (std::size_t i = 0; i < flv.video.size(); ++i)
        frames.push_back({int(i), flv.video[i].key, flv.video[i].packet});
    swf::video::PlaybackOptions o;
    o.decoder = {swf::video::Codec::SorensonH263, swf::video::Container::Flv};
    if (state.range(0) == 1) o.decoder.deblocking = swf::video::Deblocking::Off;
    swf::video::Playback playback(o, frames);
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(playback.pictureAt(n));
        // Round the 90 frames, more than the picture budget keeps: every picture is decoded.
        n = (n + 1) % int(frames.size());
    }
}
BENCHMARK(BM_VideoDecode640x480)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
