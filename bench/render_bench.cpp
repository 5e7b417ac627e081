// Drawing cost and memory of the renderer.
//
// BM_Render2000Shapes / BM_Direct2000Shapes: one 800x600 frame of 2,000 shapes with gradient
// fills and strokes at high quality, drawn by the renderer and then as the same prebuilt paths
// and brushes straight with QPainter (as Qt draws by default, and on one pool thread as the
// renderer does) and with Cairo. The goal: the renderer's CPU no more than the fastest direct
// case.
//
// BM_RenderHeavyScene and the others of that name: 300 large translucent gradient and flat
// fills at 1600x1200, the same ways; the goal: no more CPU than Cairo's. BM_HeavySceneTool
// times quelmar-render drawing it to a PNG, the whole process.
//
// BM_PeakMemory50MB: a child process parses and draws a movie of about 50 MB of bitmaps; its
// peak resident size is reported against the goal of three times the movie's uncompressed size
// plus 100 MB.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "cairo_scene.h"
#include "drawing_scenes.h"
#include "render_tags.h"
#include "scanline_scene.h"
#include "swf/format/movie.h"
#include "swf/player/player.h"
#include "swf/render/character_cache.h"
#include "swf/render/pool_thread.h"
#include "swf/render/renderer.h"
#include "swf_writer.h"

namespace {

using namespace swf::testing;

struct Lcg {
    std::uint32_t state = 12345;
    std::uint32_t next() { return state = state * 1664525u + 1013904223u; }
    int in(int lo, int hi) { return lo + int(next() % std::uint32_t(hi - lo)); }
};

struct Scene {
    std::shared_ptr<swf::Movie> movie;
    std::unique_ptr<swf::Player> player;
    explicit Scene(const Bytes& bytes) {
        movie = std::make_shared<swf::Movie>(swf::parseMovie(bytes));
        player = std::make_unique<swf::Player>(movie);
    }
};

Scene& manyShapes() {
    static Scene s(swf::testing::manyShapesMovie());
    return s;
}

Scene& heavyScene() {
    static Scene s(swf::testing::heavySceneMovie());
    return s;
}

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The renderer draws the scene's frame into an image of `size`, the view showing the whole
// stage. cpu_ms counts the whole process, threads the painter may start included.
void renderScene(benchmark::State& state, Scene& s, QSize size) {
    swf::Renderer renderer(*s.movie);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const QTransform view = swf::Renderer::showAll(s.player->stageRect(), size);
    const double start = processCpuSeconds();
    for (auto _ : state) {
        QPainter painter(&image);
        renderer.draw(painter, *s.player, view, swf::Renderer::Quality::High);
    }
    state.counters["cpu_ms"] = (processCpuSeconds() - start) * 1000 /
                               double(std::max<std::int64_t>(1, state.iterations()));
    benchmark::DoNotOptimize(image.bits());
}

// The scene's shapes as prebuilt paths and brushes in device pixels.
std::vector<bench::SceneItem> sceneItems(Scene& s, QSize size) {
    std::vector<bench::SceneItem> items;
    swf::render::RenderWarnings warnings;
    swf::render::CharacterCache cache(*s.movie, warnings);
    const QTransform view = swf::Renderer::showAll(s.player->stageRect(), size);
    for (const auto& o : s.player->displayList()) {
        const auto& prepared = cache.shape(*o.as<swf::ShapeDefinition>());
        const QTransform t = swf::render::toQTransform(o.matrix) * view;
        for (const auto& item : prepared.items)
            items.push_back({t, item.path, item.fill.brush, double(item.line.width), item.stroke});
    }
    return items;
}

// The same paths and brushes, built once, drawn with QPainter without the renderer: as Qt
// draws by default, its large fills split over its thread pool, or all on one pool thread as
// the renderer draws (`onePoolThread`).
void directScene(benchmark::State& state, Scene& s, QSize size, bool onePoolThread) {
    struct Item {
        bench::SceneItem item;
        QPen pen;
    };
    std::vector<Item> items;
    for (bench::SceneItem& item : sceneItems(s, size)) {
        QPen pen(item.brush, item.lineWidth);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        items.push_back({std::move(item), pen});
    }
    const QColor background = swf::render::toQColor(s.player->backgroundColor());
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const double start = processCpuSeconds();
    auto draw = [&] {
        QPainter painter(&image);
        painter.fillRect(image.rect(), background);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const auto& [item, pen] : items) {
            painter.setTransform(item.transform);
            if (item.stroke)
                painter.strokePath(item.path, pen);
            else
                painter.fillPath(item.path, item.brush);
        }
    };
    for (auto _ : state) {
        if (onePoolThread)
            swf::render::runOnPoolThread(draw);
        else
            draw();
    }
    state.counters["cpu_ms"] = (processCpuSeconds() - start) * 1000 /
                               double(std::max<std::int64_t>(1, state.iterations()));
    benchmark::DoNotOptimize(image.bits());
}

#ifdef QUELMAR_BENCH_CAIRO
// The same paths and brushes drawn with Cairo.
void cairoScene(benchmark::State& state, Scene& s, QSize size) {
    const bench::CairoScene scene(sceneItems(s, size),
                                  swf::render::toQColor(s.player->backgroundColor()));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const double start = processCpuSeconds();
    for (auto _ : state) scene.draw(image);
    state.counters["cpu_ms"] = (processCpuSeconds() - start) * 1000 /
                               double(std::max<std::int64_t>(1, state.iterations()));
    benchmark::DoNotOptimize(image.bits());
}

void BM_Cairo2000Shapes(benchmark::State& state) {
    cairoScene(state, manyShapes(), QSize(800, 600));
}
BENCHMARK(BM_Cairo2000Shapes)->Unit(benchmark::kMillisecond);

void BM_CairoHeavyScene(benchmark::State& state) {
    cairoScene(state, heavyScene(), QSize(1600, 1200));
}
BENCHMARK(BM_CairoHeavyScene)->Unit(benchmark::kMillisecond);
#endif

// The same paths and brushes through our own scanline filler, timed only once its picture
// matches QPainter's of the same items closely: a mean channel difference of at most
// kMeanBound and no channel off by more than kMaxBound (edges anti-aliased a little
// differently, gradient tables of other sizes).
void ownScanlineScene(benchmark::State& state, Scene& s, QSize size) {
    constexpr double kMeanBound = 0.5;
    constexpr int kMaxBound = 48;
    if (const std::string error = bench::checkScanlineCoverage(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<bench::SceneItem> items = sceneItems(s, size);
    const QColor background = swf::render::toQColor(s.player->backgroundColor());
    const bench::ScanlineScene scene(items, background);
    QImage image(size, QImage::Format_ARGB32_Premultiplied), reference(image);
    scene.draw(image);
    bench::paintWithQPainter(items, background, reference);
    const bench::PictureDifference d = bench::compare(image, reference);
    state.counters["mean_diff"] = d.meanChannel;
    state.counters["max_diff"] = d.maxChannel;
    if (scene.unsupported() > 0 || d.meanChannel > kMeanBound || d.maxChannel > kMaxBound) {
        state.SkipWithError("the filler's picture differs from QPainter's");
        return;
    }
    const double start = processCpuSeconds();
    for (auto _ : state) scene.draw(image);
    state.counters["cpu_ms"] = (processCpuSeconds() - start) * 1000 /
                               double(std::max<std::int64_t>(1, state.iterations()));
    benchmark::DoNotOptimize(image.bits());
}

void BM_OwnScanline2000Shapes(benchmark::State& state) {
    ownScanlineScene(state, manyShapes(), QSize(800, 600));
}
BENCHMARK(BM_OwnScanline2000Shapes)->Unit(benchmark::kMillisecond);

void BM_OwnScanlineHeavyScene(benchmark::State& state) {
    ownScanlineScene(state, heavyScene(), QSize(1600, 1200));
}
BENCHMARK(BM_OwnScanlineHeavyScene)->Unit(benchmark::kMillisecond);

void BM_Render2000Shapes(benchmark::State& state) {
    renderScene(state, manyShapes(), QSize(800, 600));
}
BENCHMARK(BM_Render2000Shapes)->Unit(benchmark::kMillisecond);

void BM_Direct2000Shapes(benchmark::State& state) {
    directScene(state, manyShapes(), QSize(800, 600), false);
}
BENCHMARK(BM_Direct2000Shapes)->Unit(benchmark::kMillisecond);

void BM_DirectOneThread2000Shapes(benchmark::State& state) {
    directScene(state, manyShapes(), QSize(800, 600), true);
}
BENCHMARK(BM_DirectOneThread2000Shapes)->Unit(benchmark::kMillisecond);

// 300 large translucent curved gradient fills at 1600x1200.
void BM_RenderHeavyScene(benchmark::State& state) {
    renderScene(state, heavyScene(), QSize(1600, 1200));
}
BENCHMARK(BM_RenderHeavyScene)->Unit(benchmark::kMillisecond);

void BM_DirectHeavyScene(benchmark::State& state) {
    directScene(state, heavyScene(), QSize(1600, 1200), false);
}
BENCHMARK(BM_DirectHeavyScene)->Unit(benchmark::kMillisecond);

void BM_DirectOneThreadHeavyScene(benchmark::State& state) {
    directScene(state, heavyScene(), QSize(1600, 1200), true);
}
BENCHMARK(BM_DirectOneThreadHeavyScene)->Unit(benchmark::kMillisecond);

// The heavy scene drawn by quelmar-render at 1600x1200 into a PNG, as a user runs it: the
// CPU time of the whole child process (start-up, parsing, drawing, threads, PNG encoding).
void BM_HeavySceneTool(benchmark::State& state) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("quelmar-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto moviePath = dir / "heavy.swf";
    {
        const Bytes bytes = swf::testing::heavySceneMovie();
        std::ofstream(moviePath, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const auto tool =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quelmar-render";
    const std::string out = (dir / "heavy.png").string();
    double cpu = 0;
    int exitCode = 0;
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            execl(tool.c_str(), tool.c_str(), moviePath.c_str(), "--size", "1600x1200", "-o",
                  out.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) exitCode = -1;
        cpu += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    std::filesystem::remove_all(dir);
    if (exitCode != 0) state.SkipWithError("quelmar-render failed");
    state.counters["process_cpu_ms"] =
        cpu * 1000 / double(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_HeavySceneTool)->Unit(benchmark::kMillisecond)->Iterations(5);

// About 50 MB of movie: JPEG bitmaps of 1024x1024 noise (each decodes to 4 MB, three or
// four times its stored size), each shown as a clipped bitmap fill, one per frame.
Bytes largeMovie() {
    MovieBuilder movie;
    movie.stage({0, 1024 * 20, 0, 1024 * 20});
    Lcg rng;
    QImage noise(1024, 1024, QImage::Format_RGB32);
    std::size_t stored = 0;
    for (int i = 0; stored < (std::size_t{50} << 20); ++i) {
        for (int y = 0; y < noise.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x) row[x] = 0xFF000000u | (rng.next() >> 8);
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        noise.save(&buffer, "JPG", 90);
        stored += std::size_t(jpeg.size());
        const std::uint16_t bitmapId = std::uint16_t(1000 + i), shapeId = std::uint16_t(i + 1);
        movie.tag(kDefineBitsJPEG2, defineBitsJpeg(bitmapId, Bytes(jpeg.begin(), jpeg.end())));
        Matrix m;
        m.scaleX = m.scaleY = 20;
        ShapeDesc s;
        s.fills = {Fill::bitmap(bitmapId, m, 0x41)};
        s.moveStyle(0, 0, -1, 1, -1)
            .lineBy(1024 * 20, 0)
            .lineBy(0, 1024 * 20)
            .lineBy(-1024 * 20, 0)
            .lineBy(0, -1024 * 20);
        movie.tag(kDefineShape, defineShape(shapeId, {0, 1024 * 20, 0, 1024 * 20}, s, 1));
        Place p;
        p.depth = 1;
        p.characterId = shapeId;
        p.move = i > 0;
        movie.tag(kPlaceObject2, placeObject(p));
        movie.showFrame();
    }
    return movie.build();
}

void BM_PeakMemory50MB(benchmark::State& state) {
    // The movie goes to a file that quelmar-render draws frame by frame, so that the peak
    // counts only what a user's run of the tool needs.
    const auto dir =
        std::filesystem::temp_directory_path() / ("quelmar-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto moviePath = dir / "large.swf";
    std::size_t movieBytes = 0;
    int frames = 0;
    {
        const Bytes bytes = largeMovie();
        movieBytes = bytes.size();
        frames = swf::parseMovie(bytes).header.frameCount;
        std::ofstream(moviePath, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const auto tool =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quelmar-render";
    const std::string range = "1-" + std::to_string(frames);
    const std::string pattern = (dir / "f-%03d.png").string();
    double peakMb = 0;
    int exitCode = -1;
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            execl(tool.c_str(), tool.c_str(), moviePath.c_str(), "--frames", range.c_str(), "-o",
                  pattern.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        peakMb = usage.ru_maxrss / 1024.0;  // kilobytes on Linux
    }
    std::filesystem::remove_all(dir);
    if (exitCode != 0) state.SkipWithError("quelmar-render failed");
    const double movieMb = double(movieBytes) / (1 << 20);  // written uncompressed
    state.counters["movie_MB"] = movieMb;
    state.counters["peak_MB"] = peakMb;
    state.counters["goal_MB"] = 3 * movieMb + 100;
}
BENCHMARK(BM_PeakMemory50MB)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
