// A mouse move over 1,000 buttons: finding the topmost one under the pointer and stepping
// the two buttons it leaves and enters. The goal is under a millisecond a move. The same over
// 1,000 clips that scripts made buttons of (onPress, onRollOver), with the script engine.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "as_compiler.h"
#include "swf/format/movie.h"
#include "swf/player/player.h"
#include "swf/script/script_engine.h"
#include "timeline_tags.h"

namespace {

using namespace swf::testing;

// Layers of 1,000 buttons in a 40x25 grid, each 10 pixels square with a round-cornered hit
// shape of curves, over a stage-wide shape; each layer overlaps the one before by half a
// button.
std::shared_ptr<const swf::Movie> buttonGrid(int layers) {
    static std::map<int, std::shared_ptr<const swf::Movie>> made;
    auto& movie = made[layers];
    if (movie) return movie;
    constexpr int kPx = 20;
    ShapeDesc rounded;
    rounded.fills = {Fill::solid({0, 0, 0})};
    rounded.moveStyle(2 * kPx, 0, 0, 1, -1)
        .lineBy(6 * kPx, 0)
        .curveBy(2 * kPx, 0, 0, 2 * kPx)
        .lineBy(0, 6 * kPx)
        .curveBy(0, 2 * kPx, -2 * kPx, 0)
        .lineBy(-6 * kPx, 0)
        .curveBy(-2 * kPx, 0, 0, -2 * kPx)
        .lineBy(0, -6 * kPx)
        .curveBy(0, -2 * kPx, 2 * kPx, 0);
    std::vector<Tag> tags = {rectShapeTag(1, 10 * kPx, 10 * kPx),
                             Tag{32, defineShape(2, Rect{0, 10 * kPx, 0, 10 * kPx}, rounded, 3)},
                             rectShapeTag(3, 400 * kPx, 250 * kPx)};
    std::vector<ButtonRecord> records(2);
    records[0].states = 0x07;
    records[0].characterId = 1;
    records[1].states = 0x08;
    records[1].characterId = 2;
    tags.push_back(Tag{34, defineButton2(10, false, records, {})});
    tags.push_back(placeTag(1, 3));
    for (int i = 0; i < layers * 1000; ++i) {
        const int layer = i / 1000, cell = i % 1000;
        tags.push_back(placeTag(static_cast<std::uint16_t>(2 + i), 10,
                                ((cell % 40) * 10 + layer * 5) * kPx,
                                ((cell / 40) * 10 + layer * 5) * kPx));
    }
    MovieBuilder b;
    b.stage(Rect{0, 400 * kPx, 0, 250 * kPx});
    addFrame(b, tags);
    movie = std::make_shared<const swf::Movie>(swf::parseMovie(b.build()));
    return movie;
}

void BM_PointerMoveOverButtons(benchmark::State& state) {
    swf::Player player(buttonGrid(static_cast<int>(state.range(0))));
    int step = 0;
    for (auto _ : state) {
        // Across the grid, a button or two further each move.
        const double x = (step * 137) % 8000, y = (step * 61) % 5000;
        player.pointerMove(x, y);
        ++step;
        benchmark::DoNotOptimize(player.pointerTarget());
    }
}
// The argument is the number of layers of 1,000 buttons.
BENCHMARK(BM_PointerMoveOverButtons)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// 1,000 drawn clips of 10 pixels square in a 40x25 grid, each with onPress and onRollOver.
std::shared_ptr<const swf::Movie> scriptedGrid() {
    static std::shared_ptr<const swf::Movie> movie;
    if (movie) return movie;
    MovieBuilder b;
    b.stage(Rect{0, 400 * 20, 0, 250 * 20});
    addFrame(b, {actionTag(compileActions(R"(
        var n = 0;
        for (var i = 0; i < 1000; i++) {
            var c = _root.createEmptyMovieClip("c" + i, i);
            c.beginFill(0x336699, 100);
            c.moveTo(1, 1);
            c.lineTo(9, 1);
            c.lineTo(9, 9);
            c.lineTo(1, 9);
            c.endFill();
            c._x = (i % 40) * 10;
            c._y = Math.floor(i / 40) * 10;
            c.onPress = function() { n++; };
            c.onRollOver = function() { n++; };
        }
    )"))});
    movie = std::make_shared<const swf::Movie>(swf::parseMovie(b.build()));
    return movie;
}

void BM_PointerMoveOverScriptedClips(benchmark::State& state) {
    swf::script::ScriptHost host;
    const auto movie = scriptedGrid();
    swf::Player player(
        movie, {},
        std::make_unique<swf::script::ScriptEngine>(movie, swf::script::Settings{}, host));
    int step = 0;
    for (auto _ : state) {
        const double x = (step * 137) % 8000, y = (step * 61) % 5000;
        player.pointerMove(x, y);
        ++step;
        benchmark::DoNotOptimize(player.pointerTarget());
    }
}
BENCHMARK(BM_PointerMoveOverScriptedClips)->Unit(benchmark::kMicrosecond);

}  // namespace
