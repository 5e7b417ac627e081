// Seeking backward from the last frame of a 5,000-frame movie. The goal is well under one frame
// interval at 30 frames a second (33 ms).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostile_timelines.h"
#include "swf/format/movie.h"
#include "swf/player/movie_clip.h"
#include "swf/player/player.h"
#include "swf/script/clip_ref.h"
#include "swf/script/script_engine.h"
#include "swf/script/vm.h"
#include "timeline_tags.h"

namespace {

using namespace swf::testing;

constexpr int kFrames = 5000;

// Shapes and small sprites on `depths` depths; every frame moves a dozen of them, and every few
// frames some are removed, placed anew or replaced, as tweened animations do.
std::shared_ptr<const swf::Movie> longMovie(int depths) {
    static std::map<int, std::shared_ptr<const swf::Movie>> made;
    auto& movie = made[depths];
    if (!movie) {
        const int kDepths = depths;
        MovieBuilder m;
        std::vector<Tag> first = {rectShapeTag(1, 200, 200), rectShapeTag(2, 400, 100),
                                  spriteTag(3, {{placeTag(1, 1)}, {moveTag(1, 10, 0)}})};
        for (int d = 1; d <= kDepths; ++d) {
            first.push_back(
                placeTag(static_cast<std::uint16_t>(d), static_cast<std::uint16_t>(1 + d % 3)));
        }
        addFrame(m, first);
        for (int f = 1; f < kFrames; ++f) {
            std::vector<Tag> tags;
            for (int k = 0; k < 12; ++k) {
                const auto depth = static_cast<std::uint16_t>(1 + (f * 7 + k * 5) % kDepths);
                tags.push_back(moveTag(depth, (f * 13 + k) % 8000, (f * 3 + k) % 6000));
            }
            if (f % 5 == 0) {
                const auto depth = static_cast<std::uint16_t>(1 + (f / 5) % kDepths);
                tags.push_back(removeTag(depth));
                tags.push_back(placeTag(depth, static_cast<std::uint16_t>(1 + f % 3), f % 8000, 0));
            }
            if (f % 7 == 0)
                tags.push_back(replaceTag(static_cast<std::uint16_t>(1 + f % kDepths), 2));
            addFrame(m, tags);
        }
        movie = std::make_shared<const swf::Movie>(swf::parseMovie(m.build()));
    }
    return movie;
}

// Seeks from the last frame back to the frame given as the first argument, in a movie of as
// many depths as the second; only the seek is timed.
void BM_SeekBackwardFromLastFrame(benchmark::State& state) {
    swf::Player player(longMovie(static_cast<int>(state.range(1))));
    player.stop();
    const int target = static_cast<int>(state.range(0));
    for (auto _ : state) {
        player.gotoFrame(kFrames);
        const auto start = std::chrono::steady_clock::now();
        player.gotoFrame(target);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(player.displayList().size());
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["instances"] = static_cast<double>(player.displayList().size());
}
BENCHMARK(BM_SeekBackwardFromLastFrame)
    ->Args({1, 60})
    ->Args({kFrames / 2, 60})
    ->Args({kFrames - 1, 60})
    ->Args({1, 2000})
    ->Args({kFrames / 2, 2000})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Playing every frame once, for comparison: the cost of one tick.
void BM_AdvanceOneFrame(benchmark::State& state) {
    swf::Player player(longMovie(60));
    for (auto _ : state) {
        player.advance();
        benchmark::DoNotOptimize(player.version());
    }
}
BENCHMARK(BM_AdvanceOneFrame)->Unit(benchmark::kMicrosecond);

// A fresh player's first seek to the end indexes the whole timeline once.
void BM_FirstSeekToTheEnd(benchmark::State& state) {
    for (auto _ : state) {
        swf::Player player(longMovie(60));
        player.gotoFrame(kFrames);
        benchmark::DoNotOptimize(player.displayList().size());
    }
}
BENCHMARK(BM_FirstSeekToTheEnd)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Playing a timeline that places a new square on every frame to its last frame: each tick
// should cost what it changes, so the whole run grows with the frames, not with their square.
void BM_PlayToTheEndPlacingEveryFrame(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const auto movie = std::make_shared<const swf::Movie>(
        swf::parseMovie(swf::testing::placeEveryFrameMovie(frames)));
    for (auto _ : state) {
        swf::Player player(movie);
        while (player.currentFrame() < frames) player.advance();
        benchmark::DoNotOptimize(player.displayList().size());
    }
    state.counters["ns per frame"] = benchmark::Counter(
        static_cast<double>(frames),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlayToTheEndPlacingEveryFrame)
    ->Arg(16'384)
    ->Arg(32'768)
    ->Arg(65'535)
    ->Unit(benchmark::kMillisecond);

// The step in which scripts make and tear down instances over and over: bounded by the step's
// work whatever the movie asks. 0: the self-placing tree; n: n flat squares removed and placed
// again; -n: n squares that stay while the script goes back and forth.
void BM_ChurningStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto movie = std::make_shared<const swf::Movie>(
        swf::parseMovie(n == 0 ? swf::testing::selfPlacingChurnMovie()
                               : swf::testing::flatChurnMovie(
                                     std::abs(n), n > 0 ? swf::testing::SecondFrame::RemovesAll
                                                        : swf::testing::SecondFrame::MovesOne)));
    for (auto _ : state) {
        swf::Player player(movie);
        player.advance();
        benchmark::DoNotOptimize(player.version());
    }
}
BENCHMARK(BM_ChurningStep)->Arg(0)->Arg(10'000)->Arg(-10'000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

class QuietHost : public swf::script::ScriptHost {};

// Reading a member of _root while it holds 2,000 named clips: a script looks for a child of
// that name before the clip's own variables, so both a child's name (0: each of them in turn)
// and a plain variable (1) go through the lookup by name. One iteration is one lookup.
void BM_MemberLookupOnAClipOf2000Children(benchmark::State& state) {
    constexpr int kChildren = 2000;
    MovieBuilder builder;
    builder.version(8);
    addFrame(builder, {});
    auto movie = std::make_shared<const swf::Movie>(swf::parseMovie(builder.build()));
    QuietHost host;
    auto owned = std::make_unique<swf::script::ScriptEngine>(movie, swf::script::Settings{}, host);
    swf::script::ScriptEngine& engine = *owned;
    swf::Player player(movie, swf::PlayerLimits{}, std::move(owned));
    swf::MovieClip& root = player.root();
    swf::script::Vm& vm = engine.vm();
    std::vector<swf::script::String*> keys;
    for (int i = 0; i < kChildren; ++i) {
        const std::string name = "clip" + std::to_string(i);
        if (!root.createEmptyClip(name, swf::kScriptDepthOffset + i)) {
            state.SkipWithError("a clip was not made");
            return;
        }
        keys.push_back(vm.intern(name));
    }
    swf::script::ClipRef* rootClip = engine.clipFor(root.instance());
    const swf::script::Value rootObject = swf::script::Value::object(rootClip);
    swf::script::String* variable = vm.intern("score");
    vm.setMember(rootClip, variable, swf::script::Value::number(1));
    const bool children = state.range(0) == 0;
    std::size_t next = 0;
    for (auto _ : state) {
        swf::script::String* key = children ? keys[next++ % keys.size()] : variable;
        benchmark::DoNotOptimize(vm.getMember(rootObject, key));
    }
    if (!vm.getMember(rootObject, keys.back()).isObject() ||
        vm.getMember(rootObject, variable).isUndefined())
        state.SkipWithError("a lookup found nothing");
}
BENCHMARK(BM_MemberLookupOnAClipOf2000Children)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

}  // namespace
