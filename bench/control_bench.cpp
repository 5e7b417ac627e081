// CPU time of the movie control for ten seconds of a typical 24 fps, 550 x 400 movie: playing
// (every frame stepped and drawn through the renderer into the control's picture and onto the
// widget) and halted (the goal: near zero, as no timer runs). The playing case moves the
// control's clock by hand a frame at a time, so ten seconds of playback take only the CPU time
// they cost; the halted case runs the real event loop for a second of wall time. The counters
// are CPU time of the whole process (Qt's drawing may use worker threads), per ten seconds.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>

#include "bench_application.h"
#include "control/flash_control.h"
#include "drawing_scenes.h"
#include "swf/format/movie.h"
#include "swf/player/player.h"
#include "swf/render/renderer.h"
#include "timeline_tags.h"

namespace {

using namespace swf::testing;

constexpr int kFramesPerSecond = 24;
constexpr int kSeconds = 10;

// A disc of `radius` twips about (0, 0), filled with a radial gradient and outlined, drawn with
// eight curves as drawing programs write circles.
Tag discTag(std::uint16_t id, std::int32_t radius, Color inner, Color outer) {
    ShapeDesc shape;
    Matrix toDisc;
    toDisc.scaleX = toDisc.scaleY = radius * 2 / 32768.0;
    shape.fills = {Fill::gradient(0x12, toDisc, {{0, inner}, {255, outer}})};
    shape.lines = {Line::solid(40, Color{30, 30, 30})};
    const double pi = std::acos(-1.0);
    auto point = [&](double angle, double r) {
        return std::pair{static_cast<std::int32_t>(std::lround(r * std::cos(angle))),
                         static_cast<std::int32_t>(std::lround(r * std::sin(angle)))};
    };
    auto [x, y] = point(0, radius);
    shape.moveStyle(x, y, -1, 1, 1);
    for (int k = 0; k < 8; ++k) {
        const auto [cx, cy] = point((k + 0.5) * pi / 4, radius / std::cos(pi / 8));
        const auto [ax, ay] = point((k + 1) * pi / 4, radius);
        shape.curveBy(cx - x, cy - y, ax - cx, ay - cy);
        x = ax;
        y = ay;
    }
    const Rect bounds{-radius - 40, radius + 40, -radius - 40, radius + 40};
    return {kDefineShape3, defineShape(id, bounds, shape, 3)};
}

// A dozen rectangles of several colours and sizes and four outlined gradient discs, all of them
// moving every frame.
QByteArray typicalMovie() {
    MovieBuilder m;
    m.frameRate(kFramesPerSecond).background(240, 240, 230);
    std::vector<Tag> first;
    for (std::uint16_t id = 1; id <= 12; ++id) {
        const Color colour{static_cast<std::uint8_t>(20 * id),
                           static_cast<std::uint8_t>(255 - 15 * id),
                           static_cast<std::uint8_t>(90 + 10 * id)};
        first.push_back(rectShapeTag(id, 400 + 160 * id, 300 + 120 * id, colour));
        first.push_back(placeTag(id, id, 600 * id, 400 * id));
    }
    for (std::uint16_t id = 13; id <= 16; ++id) {
        first.push_back(discTag(id, 300 * (id - 10), Color{255, 255, 255},
                                Color{static_cast<std::uint8_t>(60 * (id - 12)), 40, 160}));
        first.push_back(placeTag(id, id, 2000 * (id - 12), 3000));
    }
    addFrame(m, first);
    for (int f = 1; f < kFramesPerSecond * kSeconds; ++f) {
        std::vector<Tag> tags;
        for (std::uint16_t d = 1; d <= 16; ++d)
            tags.push_back(moveTag(d, (600 * d + 40 * f * d) % 10000, (400 * d + 25 * f) % 7000));
        addFrame(m, tags);
    }
    const Bytes bytes = m.build();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// A shown control with the typical movie open, timed by `now`.
struct ControlUnderTest {
    explicit ControlUnderTest(std::chrono::nanoseconds* now,
                              const QByteArray& movie = typicalMovie(), QSize size = {550, 400}) {
        QFile file(dir.filePath("typical.swf"));
        file.open(QIODevice::WriteOnly);
        file.write(movie);
        file.close();
        control.resize(size);
        control.show();
        // Painting starts once the window system has exposed the window.
        for (int i = 0; i < 100 && !(control.windowHandle() && control.windowHandle()->isExposed());
             ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (now) control.setTimeSource([now] { return *now; });
        control.put(control::DispId::Movie, file.fileName());
    }
    QTemporaryDir dir;
    control::FlashControl control;
};

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_ControlPlaysTenSeconds(benchmark::State& state) {
    if (!ensureBenchApplication()) {
        state.SkipWithError("a non-widget Qt application exists");
        return;
    }
    std::chrono::nanoseconds now = std::chrono::seconds(1);
    ControlUnderTest setup(&now);
    control::FlashControl& control = setup.control;
    double cpu = 0;
    int drawn = 0;
    for (auto _ : state) {
        control.call(control::DispId::Rewind);
        control.call(control::DispId::Play);
        const int before = control.frame().drawings();
        const double start = processCpuSeconds();
        for (int f = 0; f < kFramesPerSecond * kSeconds; ++f) {
            now += std::chrono::nanoseconds(1'000'000'000 / kFramesPerSecond + 1);
            control.tick();
            control.repaint();
        }
        cpu += processCpuSeconds() - start;
        drawn += control.frame().drawings() - before;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["cpu_ms_per_10s"] = cpu / runs * 1000;
    state.counters["cpu_percent"] = cpu / runs / kSeconds * 100;
    state.counters["frames_drawn"] = drawn / runs;
}
BENCHMARK(BM_ControlPlaysTenSeconds)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ControlHaltedTenSeconds(benchmark::State& state) {
    if (!ensureBenchApplication()) {
        state.SkipWithError("a non-widget Qt application exists");
        return;
    }
    ControlUnderTest setup(nullptr);
    setup.control.call(control::DispId::Stop);
    // The first picture is drawn before measuring: only the time halted counts.
    setup.control.repaint();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    constexpr int kWallMs = 1000;
    double cpu = 0;
    for (auto _ : state) {
        const double start = processCpuSeconds();
        QEventLoop loop;
        QTimer::singleShot(kWallMs, &loop, &QEventLoop::quit);
        loop.exec();
        cpu += processCpuSeconds() - start;
    }
    const auto runs = static_cast<double>(state.iterations());
    const double scale = kSeconds * 1000.0 / kWallMs;
    state.counters["cpu_ms_per_10s"] = cpu / runs * scale * 1000;
    state.counters["cpu_percent"] = cpu / runs / (kWallMs / 1000.0) * 100;
    state.counters["ticking"] = setup.control.isTicking() ? 1 : 0;
}
BENCHMARK(BM_ControlHaltedTenSeconds)->Unit(benchmark::kMillisecond)->Iterations(2);

// The 2,000 outlined gradient squares of the render benchmark standing still, and one small
// disc moving over them: CPU per frame in the control (stepped, drawn where it changed, shown),
// against the whole frame drawn afresh by the renderer. The goal: a tenth of it at most.
void BM_ControlMovingSpriteOverStillScene(benchmark::State& state) {
    if (!ensureBenchApplication()) {
        state.SkipWithError("a non-widget Qt application exists");
        return;
    }
    constexpr int kFrames = 48;
    const swf::testing::Bytes bytes = swf::testing::movingSpriteMovie(kFrames);
    std::chrono::nanoseconds now = std::chrono::seconds(1);
    ControlUnderTest setup(&now,
                           QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                      static_cast<qsizetype>(bytes.size())),
                           QSize(800, 600));
    control::FlashControl& control = setup.control;
    double cpu = 0;
    int frames = 0;
    for (auto _ : state) {
        control.call(control::DispId::Rewind);
        control.call(control::DispId::Play);
        control.repaint();
        const double start = processCpuSeconds();
        for (int f = 1; f < kFrames; ++f) {
            now += std::chrono::nanoseconds(1'000'000'000 / kFramesPerSecond + 1);
            control.tick();
            control.repaint();
            ++frames;
        }
        cpu += processCpuSeconds() - start;
    }
    // The same frames drawn whole.
    const auto movie = std::make_shared<const swf::Movie>(swf::parseMovie(bytes));
    swf::Player player(movie);
    player.stop();
    swf::Renderer renderer(*movie);
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    const double start = processCpuSeconds();
    for (int f = 1; f <= 8; ++f) {
        player.gotoFrame(f);
        QPainter painter(&image);
        renderer.draw(painter, player, swf::Renderer::actualSize(player.stageRect()),
                      swf::Renderer::Quality::High);
    }
    const double whole = (processCpuSeconds() - start) / 8;
    const double perFrame = cpu / std::max(frames, 1);
    state.counters["cpu_ms_per_frame"] = perFrame * 1000;
    state.counters["whole_frame_ms"] = whole * 1000;
    state.counters["fraction_of_whole"] = perFrame / whole;
}
BENCHMARK(BM_ControlMovingSpriteOverStillScene)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
