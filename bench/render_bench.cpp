// Drawing cost and memory of the renderer.
//
// BM_Render2000Shapes / BM_Direct2000Shapes: one 800x600 frame of 2,000 shapes with gradient
// fills and strokes at high quality, drawn by the renderer and then as the same prebuilt paths
// and brushes straight with QPainter. The goal is a ratio of at most 1.25.
//
// BM_PeakMemory50MB: a child process parses and draws a movie of about 50 MB of bitmaps; its
// peak resident size is reported against the goal of three times the movie's uncompressed size
// plus 100 MB.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "render_tags.h"
#include "swf/format/movie.h"
#include "swf/player/player.h"
#include "swf/render/character_cache.h"
#include "swf/render/renderer.h"
#include "swf_writer.h"

namespace {

using namespace swf::testing;

struct Lcg {
    std::uint32_t state = 12345;
    std::uint32_t next() { return state = state * 1664525u + 1013904223u; }
    int in(int lo, int hi) { return lo + int(next() % std::uint32_t(hi - lo)); }
};

// 2,000 rounded squares, each with its own gradient and a two-pixel outline, spread over an
// 800x600 stage.
Bytes manyShapesMovie() {
    MovieBuilder movie;
    movie.stage({0, 800 * 20, 0, 600 * 20}).background(255, 255, 255);
    Lcg rng;
    Bytes frame;
    for (int i = 0; i < 2000; ++i) {
        const std::uint16_t id = std::uint16_t(i + 1);
        const int size = rng.in(20, 80) * 20, r = size / 4;
        const Color a{std::uint8_t(rng.in(0, 255)), std::uint8_t(rng.in(0, 255)), 40, 255};
        const Color b{30, std::uint8_t(rng.in(0, 255)), std::uint8_t(rng.in(0, 255)), 200};
        Matrix gm;
        gm.scaleX = gm.scaleY = size / 32768.0;
        gm.translateX = gm.translateY = size / 2;
        ShapeDesc s;
        s.fills = {Fill::gradient(i % 2 ? 0x10 : 0x12, gm, {{0, a}, {255, b}})};
        s.lines = {Line::solid(40, {0, 0, 0, 255})};
        s.moveStyle(r, 0, -1, 1, 1)
            .lineBy(size - 2 * r, 0)
            .curveBy(r, 0, 0, r)
            .lineBy(0, size - 2 * r)
            .curveBy(0, r, -r, 0)
            .lineBy(-(size - 2 * r), 0)
            .curveBy(-r, 0, 0, -r)
            .lineBy(0, -(size - 2 * r))
            .curveBy(0, -r, r, 0);
        movie.tag(kDefineShape3, defineShape(id, {-20, size + 20, -20, size + 20}, s, 3));
        Place p;
        p.depth = id;
        p.characterId = id;
        p.hasMatrix = true;
        p.matrix.translateX = rng.in(0, 760) * 20;
        p.matrix.translateY = rng.in(0, 560) * 20;
        movie.tag(kPlaceObject2, placeObject(p));
    }
    movie.showFrame();
    return movie.build();
}

struct Scene {
    std::shared_ptr<swf::Movie> movie;
    std::unique_ptr<swf::Player> player;
    Scene() {
        const Bytes bytes = manyShapesMovie();
        movie = std::make_shared<swf::Movie>(swf::parseMovie(bytes));
        player = std::make_unique<swf::Player>(movie);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_Render2000Shapes(benchmark::State& state) {
    Scene& s = scene();
    swf::Renderer renderer(*s.movie);
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    const QTransform view = swf::Renderer::actualSize(s.player->stageRect());
    for (auto _ : state) {
        QPainter painter(&image);
        renderer.draw(painter, *s.player, view, swf::Renderer::Quality::High);
    }
    benchmark::DoNotOptimize(image.bits());
}
BENCHMARK(BM_Render2000Shapes)->Unit(benchmark::kMillisecond);

void BM_Direct2000Shapes(benchmark::State& state) {
    Scene& s = scene();
    // The same paths and brushes, built once, drawn without the renderer.
    struct Item {
        QTransform transform;
        QPainterPath path;
        QBrush brush;
        QPen pen;
        bool stroke;
    };
    std::vector<Item> items;
    swf::render::RenderWarnings warnings;
    swf::render::CharacterCache cache(*s.movie, warnings);
    const QTransform view = swf::Renderer::actualSize(s.player->stageRect());
    for (const auto& o : s.player->displayList()) {
        const auto& prepared = cache.shape(*o.as<swf::ShapeDefinition>());
        const QTransform t = swf::render::toQTransform(o.matrix) * view;
        for (const auto& item : prepared.items) {
            QPen pen(item.fill.brush, item.line.width);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            items.push_back({t, item.path, item.fill.brush, pen, item.stroke});
        }
    }
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const Item& item : items) {
            painter.setTransform(item.transform);
            if (item.stroke)
                painter.strokePath(item.path, item.pen);
            else
                painter.fillPath(item.path, item.brush);
        }
    }
    benchmark::DoNotOptimize(image.bits());
}
BENCHMARK(BM_Direct2000Shapes)->Unit(benchmark::kMillisecond);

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
