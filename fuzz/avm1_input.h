#pragma once

// How the AVM1 fuzzer reads its input: a version byte, then up to seven action blocks, each a
// 16-bit little-endian length and that many bytes, which become a small movie in memory:
//   0, 1, 5: the main timeline's frames 1, 2 and 3 (frame 3 also removes the sprite);
//   2: the sprite's frame script;  3: the placed sprite's clip events (load, enterFrame,
//   unload);  4: the sprite's DoInitAction;  6: the body of a function that frame 1 defines,
//   calls once and makes the main timeline's onEnterFrame.
// The sprite (id 2) is exported as "clip" for attachMovie, and holds a shape (id 1).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "swf/format/movie.h"
#include "swf/player/player.h"
#include "swf/script/script_engine.h"

namespace swf::fuzzing {

constexpr std::size_t kAvm1Blocks = 7;

inline std::vector<std::vector<std::uint8_t>> avm1Blocks(std::span<const std::uint8_t> rest) {
    std::vector<std::vector<std::uint8_t>> blocks(kAvm1Blocks);
    for (auto& block : blocks) {
        if (rest.size() < 2) break;
        const std::size_t n = std::min<std::size_t>(rest[0] | (rest[1] << 8), rest.size() - 2);
        block.assign(rest.begin() + 2, rest.begin() + 2 + static_cast<std::ptrdiff_t>(n));
        rest = rest.subspan(2 + n);
    }
    return blocks;
}

// Frame 1's script around a function body: DefineFunction "f" of no parameters holding the
// body, `onEnterFrame = f`, `f()`, then the frame's own block.
inline std::vector<std::uint8_t> withFunction(const std::vector<std::uint8_t>& body,
                                              const std::vector<std::uint8_t>& frame) {
    if (body.empty()) return frame;
    const std::size_t n = std::min<std::size_t>(body.size(), 0xffff);
    std::vector<std::uint8_t> out = {0x9b,
                                     6,
                                     0,
                                     'f',
                                     0,
                                     0,
                                     0,
                                     static_cast<std::uint8_t>(n & 0xff),
                                     static_cast<std::uint8_t>(n >> 8)};
    out.insert(out.end(), body.begin(), body.begin() + static_cast<std::ptrdiff_t>(n));
    const std::uint8_t calls[] = {
        0x96, 17, 0, 0, 'o', 'n', 'E', 'n', 't', 'e', 'r', 'F',  'r',  'a', 'm', 'e', 0, 0, 'f', 0,
        0x1c,                                                           // getVariable f
        0x1d,                                                           // setVariable onEnterFrame
        0x96, 8,  0, 7, 0,   0,   0,   0,   0,   'f', 0,   0x3d, 0x17,  // f(); pop
    };
    out.insert(out.end(), std::begin(calls), std::end(calls));
    out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

inline std::shared_ptr<const Movie> avm1Movie(std::span<const std::uint8_t> input) {
    if (input.empty()) return nullptr;
    auto movie = std::make_shared<Movie>();
    movie->header.version = 5 + input[0] % 4;
    movie->header.stage = Rect{0, 550 * 20, 0, 400 * 20};
    movie->header.frameRateFixed = 24 << 8;
    movie->header.frameCount = 3;
    auto blocks = avm1Blocks(input.subspan(1));

    ShapeDefinition shape;
    shape.id = 1;
    shape.bounds = Rect{0, 400, 0, 400};
    movie->dictionary.add(shape);
    SpriteDefinition sprite;
    sprite.id = 2;
    sprite.timeline.declaredFrameCount = 2;
    PlaceObject inner;
    inner.version = 2;
    inner.depth = 1;
    inner.characterId = 1;
    sprite.timeline.frames.resize(2);
    sprite.timeline.frames[0].tags = {inner, DoAction{blocks[2]}};
    movie->dictionary.add(sprite);
    movie->exports.push_back({2, "clip"});

    PlaceObject place;
    place.version = 2;
    place.depth = 1;
    place.characterId = 2;
    place.name = "a";
    place.allClipEvents = kClipLoad | kClipEnterFrame | kClipUnload;
    place.clipActions.push_back({place.allClipEvents, 0, blocks[3]});
    auto& frames = movie->timeline.frames;
    frames.resize(3);
    frames[0].tags = {place, DoInitAction{2, blocks[4]},
                      DoAction{withFunction(blocks[6], blocks[0])}};
    frames[1].tags = {DoAction{blocks[1]}};
    frames[2].tags = {DoAction{blocks[5]}, RemoveObject{2, {}, 1}};
    movie->timeline.declaredFrameCount = 3;
    return movie;
}

// Plays such a movie for a few ticks with a seek, under short limits so that a hanging or
// greedy script ends quickly; what the fuzzer and the regression test run. Returns the trace
// lines, so that tests can tell a seed's scripts really ran.
inline std::vector<std::string> runAvm1(std::span<const std::uint8_t> input) {
    std::vector<std::string> lines;
    auto movie = avm1Movie(input);
    if (!movie) return lines;
    struct Host : script::ScriptHost {
        explicit Host(std::vector<std::string>& out) : lines(out) {}
        void trace(std::string_view line) override {
            if (lines.size() < 1000) lines.emplace_back(line);
        }
        double elapsedMs() override { return now; }
        std::vector<std::string>& lines;
        double now = 0;
    } host(lines);
    script::Settings settings;
    settings.timeLimit = std::chrono::milliseconds(10);
    settings.heapLimit = std::size_t{64} << 20;
    settings.recursionLimit = 64;
    settings.fixedDate = 0;
    auto engine = std::make_unique<script::ScriptEngine>(movie, settings, host);
    PlayerLimits limits;
    limits.maxInstances = 2000;
    limits.maxStepWork = 20000;
    Player player(movie, limits, std::move(engine));
    for (int tick = 0; tick < 8; ++tick) {
        host.now += 1000.0 / 24;
        player.advance();
        if (tick == 4) player.gotoFrame(1);
    }
    return lines;
}

}  // namespace swf::fuzzing
