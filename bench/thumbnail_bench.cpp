// What a file manager waits for: `quelmar-render --thumbnail 256 MOVIE OUT.png` run as the
// thumbnail service runs it, a new process each time, start-up and Qt's included.
//
// BM_ThumbnailSampleMovie: the writer's movie of every tag kind.
// BM_ThumbnailAfterBlankFrames: nine blank frames, then 1,000 gradient-filled shapes, so the
// look-ahead plays and draws every frame it may try.
// The goal is "well under a second": goal_ms is 500.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "swf_samples.h"
#include "swf_writer.h"
#include "timeline_tags.h"

namespace {

using namespace swf::testing;

// The fixed seed gives the same movie on each run, so timings from different runs can be compared.
// No frame ends between the definitions, so all shapes are defined and placed in the tenth frame.
Bytes pictureAfterBlankFrames() {
    MovieBuilder m;
    m.background(240, 240, 240);
    for (int f = 0; f < 9; ++f) m.showFrame();
    std::uint32_t seed = 7;
    auto next = [&seed](int range) {
        // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The low eight bits
        // are dropped before the remainder is taken, so the result runs from 0 to range - 1.
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(range));
    };
    std::vector<Tag> last;
    for (std::uint16_t id = 1; id <= 1000; ++id) {
        Matrix gradient;
        gradient.scaleX = gradient.scaleY = 0.05;
        ShapeDesc s;
        s.fills = {Fill::gradient(0x12, gradient,
                                  {{0, {std::uint8_t(next(256)), 80, 160, 255}},
                                   {255, {20, std::uint8_t(next(256)), 40, 200}}})};
        const int r = 200 + next(1200);
        // Four curves go round from (-r, 0) through (0, -r), (r, 0) and (0, r) back to the start,
        // which closes the outline and fits the bounds given to defineShape. With r = 200 the
        // first curve bends towards (-200, -200) and ends at (0, -200).
        s.moveStyle(-r, 0, -1, 1, -1)
            .curveBy(0, -r, r, 0)
            .curveBy(r, 0, 0, r)
            .curveBy(0, r, -r, 0)
            .curveBy(-r, 0, 0, -r);
        m.tag(kDefineShape3, defineShape(id, {-r, r, -r, r}, s, 3));
        last.push_back(placeTag(id, id, next(550 * 20), next(400 * 20)));
    }
    addFrame(m, last);
    return m.build();
}

void runThumbnailer(benchmark::State& state, const Bytes& movie) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("quelmar-thumb-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto input = dir / "movie.swf", output = dir / "thumb.png";
    // The stream is a temporary that closes at the end of this statement, so the movie is written
    // out before the first child opens it.
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
    const auto tool =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quelmar-render";
    int exitCode = -1;
    double slowestMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            execl(tool.c_str(), tool.c_str(), "--thumbnail", "256", input.c_str(), output.c_str(),
                  static_cast<char*>(nullptr));
            // Reached when execl fails. _exit ends the child without running the exit handlers it
            // copied from the benchmark, and 127 then stops the loop as a failure.
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        slowestMs = std::max(slowestMs, took.count());
        // A child killed by a signal has no exit status and counts as -1, a failure like any
        // nonzero code.
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (exitCode != 0) break;
    }
    std::filesystem::remove_all(dir);
    if (exitCode != 0) state.SkipWithError("quelmar-render --thumbnail failed");
    state.counters["slowest_ms"] = slowestMs;
    state.counters["goal_ms"] = 500;
}

void BM_ThumbnailSampleMovie(benchmark::State& state) {
    runThumbnailer(state, sampleMovie());
}
BENCHMARK(BM_ThumbnailSampleMovie)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ThumbnailAfterBlankFrames(benchmark::State& state) {
    runThumbnailer(state, pictureAfterBlankFrames());
}
BENCHMARK(BM_ThumbnailAfterBlankFrames)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
