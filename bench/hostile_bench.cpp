// Movies made to cost time or memory, each run as a user runs it: `quelmar-render` in a new
// process drawing the frame that costs most (or printing --info), timed, with its peak memory.
// One benchmark per kind of cost; the rule for each is "a few seconds and a few hundred
// megabytes at most, or refused with a clear message": goal_s is 3 and goal_MB 300.
//
//   quelmar-bench --benchmark_filter=Hostile
//
// peak_MB is the child's largest resident size, cpu_s its processor time (what a busy machine
// does not inflate as it does the wall time), file_KB the movie's size on disk.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fuzz/seeds/hostile_movies.h"
#include "hostile_timelines.h"

namespace {

using namespace swf::testing;
using swf::fuzzing::frameFloodMovie;

struct Run {
    double seconds = 0, cpuSeconds = 0, peakMb = 0;
    int exitCode = -1;
};

Run runRender(const std::filesystem::path& movie, const std::vector<std::string>& options) {
    const auto tool =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quelmar-render";
    std::vector<std::string> args = {tool.string(), movie.string()};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // What the tool prints (warnings, --info) is not the benchmark's output.
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMb = double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Writes the movie once, then runs the tool on it for each iteration. A movie the tool refuses
// still counts: its message is the answer, and how long it took to give it is measured.
void runHostile(benchmark::State& state, const std::function<Bytes()>& make,
                std::vector<std::string> options) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("quelmar-hostile-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto movie = dir / "movie.swf";
    std::size_t size = 0;
    {
        const Bytes bytes = make();
        size = bytes.size();
        std::ofstream(movie, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    if (options.empty() || options.front() != "--info")
        options.insert(options.end(), {"-o", (dir / "out.png").string()});
    Run run;
    for (auto _ : state) {
        run = runRender(movie, options);
        state.SetIterationTime(run.seconds);
    }
    std::filesystem::remove_all(dir);
    if (run.exitCode < 0) state.SkipWithError("quelmar-render was killed");
    state.counters["file_KB"] = double(size) / 1024.0;
    state.counters["peak_MB"] = run.peakMb;
    state.counters["cpu_s"] = run.cpuSeconds;
    state.counters["exit"] = run.exitCode;
    state.counters["goal_s"] = 3;
    state.counters["goal_MB"] = 300;
}

#define HOSTILE_BENCHMARK(name, ...)                 \
    void BM_Hostile##name(benchmark::State& state) { \
        runHostile(state, __VA_ARGS__);              \
    }                                                \
    BENCHMARK(BM_Hostile##name)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)

// Layer bounds at the ends of the integer range.
HOSTILE_BENCHMARK(OverflowingLayers, swf::fuzzing::overflowingLayersMovie, {});
// Instances made and torn down by scripts, up to the instance cap.
HOSTILE_BENCHMARK(SelfPlacingChurn, selfPlacingChurnMovie, {"--frame", "2"});
HOSTILE_BENCHMARK(FlatChurn, [] { return flatChurnMovie(65'535, SecondFrame::RemovesAll); },
                  {"--frame", "2"});
HOSTILE_BENCHMARK(FlatChurnMovingAll, [] { return flatChurnMovie(65'535, SecondFrame::MovesAll); },
                  {"--frame", "2"});
// The largest movie a header may declare, made of nothing but ShowFrame tags (about 520 KB
// compressed).
HOSTILE_BENCHMARK(FrameFlood,
                  [] { return frameFloodMovie(268'000'000, 65'535, std::int64_t{512} << 20); },
                  {"--info"});
// One shape of 10 million edges (refused), and of a million (drawn within the budget).
HOSTILE_BENCHMARK(TenMillionEdges, [] { return swf::fuzzing::edgeFloodMovie(10'000'000, false); },
                  {});
HOSTILE_BENCHMARK(MillionEdges, [] { return swf::fuzzing::edgeFloodMovie(1'000'000, false); }, {});
HOSTILE_BENCHMARK(MillionCurves, [] { return swf::fuzzing::edgeFloodMovie(1'000'000, true); }, {});
// As many such shapes as fit in a megabyte: what the memory budget bounds.
HOSTILE_BENCHMARK(ManyMillionEdgeShapes,
                  [] { return swf::fuzzing::edgeFloodMovie(1'000'000, false, 400); }, {});
// Frames whose drawing once took seconds.
HOSTILE_BENCHMARK(MaskedCrowd, [] { return swf::fuzzing::maskedCrowdMovie(64, 20'000); }, {});
HOSTILE_BENCHMARK(ConvolutionCrowd, [] { return swf::fuzzing::convolutionCrowdMovie(64); },
                  {"--size", "640x480"});
HOSTILE_BENCHMARK(TintedCrowd, [] { return swf::fuzzing::tintedCrowdMovie(1024, 2000); },
                  {"--size", "640x480"});
// The same crowds on a 4K screen, where a picture's drawing budget is at its largest.
HOSTILE_BENCHMARK(MaskedCrowd4K, [] { return swf::fuzzing::maskedCrowdMovie(64, 20'000); },
                  {"--size", "3840x2160"});
HOSTILE_BENCHMARK(ConvolutionCrowd4K, [] { return swf::fuzzing::convolutionCrowdMovie(64); },
                  {"--size", "3840x2160"});
HOSTILE_BENCHMARK(TintedCrowd4K, [] { return swf::fuzzing::tintedCrowdMovie(1024, 2000); },
                  {"--size", "3840x2160"});
HOSTILE_BENCHMARK(DeepNesting, [] { return swf::fuzzing::deepNestingMovie(2000); }, {});
// 65,535 frames each placing a new square, drawn at the last.
HOSTILE_BENCHMARK(PlaceEveryFrame, [] { return placeEveryFrameMovie(65'535); },
                  {"--frame", "65535"});

}  // namespace
