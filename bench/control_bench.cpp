// CPU time of the movie control for ten seconds of a typical 24 fps, 550 x 400 movie: playing
// (every frame stepped and drawn through the renderer into the control's picture and onto the
// widget) and halted (the goal: near zero, as no timer runs). The playing case moves the
// control's clock by hand a frame at a time, so ten seconds of playback take only the CPU time
// they cost; the halted case runs the real event loop for a second of wall time.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <ctime>
#include <memory>

#include "host/flash_control.h"
#include "swf/player/player.h"
#include "timeline_tags.h"

namespace {

using namespace swf::testing;

constexpr int kFramesPerSecond = 24;
constexpr int kSeconds = 10;

// A dozen rectangles of several colours and sizes, all of them moving every frame.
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
    addFrame(m, first);
    for (int f = 1; f < kFramesPerSecond * kSeconds; ++f) {
        std::vector<Tag> tags;
        for (std::uint16_t d = 1; d <= 12; ++d)
            tags.push_back(moveTag(d, (600 * d + 40 * f * d) % 10000, (400 * d + 25 * f) % 7000));
        addFrame(m, tags);
    }
    const Bytes bytes = m.build();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// The control works only with a widget application; the benchmarks draw offscreen.
bool ensureApplication() {
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "quelmar-bench";
        static char* argv[] = {name, nullptr};
        static QApplication app(argc, argv);
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// A shown control with the typical movie open, timed by `now`.
struct ControlUnderTest {
    explicit ControlUnderTest(std::chrono::nanoseconds* now) {
        QFile file(dir.filePath("typical.swf"));
        file.open(QIODevice::WriteOnly);
        file.write(typicalMovie());
        file.close();
        control.resize(550, 400);
        control.show();
        // Painting starts once the window system has exposed the window.
        for (int i = 0; i < 100 && !(control.windowHandle() && control.windowHandle()->isExposed());
             ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (now) control.setTimeSource([now] { return *now; });
        control.put(host::DispId::Movie, file.fileName());
    }
    QTemporaryDir dir;
    host::FlashControl control;
};

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_ControlPlaysTenSeconds(benchmark::State& state) {
    if (!ensureApplication()) {
        state.SkipWithError("a non-widget Qt application exists");
        return;
    }
    std::chrono::nanoseconds now = std::chrono::seconds(1);
    ControlUnderTest setup(&now);
    host::FlashControl& control = setup.control;
    double cpu = 0;
    int drawn = 0;
    for (auto _ : state) {
        control.call(host::DispId::Rewind);
        control.call(host::DispId::Play);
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
    if (!ensureApplication()) {
        state.SkipWithError("a non-widget Qt application exists");
        return;
    }
    ControlUnderTest setup(nullptr);
    setup.control.call(host::DispId::Stop);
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

}  // namespace
