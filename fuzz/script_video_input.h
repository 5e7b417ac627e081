/*
 * Plays one input from start to end on a small movie assembled in memory. One FuzzStreams object
 * is both the engine's host, which gives the clock, and the video's stream loader: script calls
 * open and cancel streams in it, and deliver hands their bytes back to ScriptVideo. Each tick
 * makes at most one call, then delivers data, ticks the video, moves the clock and advances the
 * player, so a call meets the state that earlier ticks left. The script machine belongs to the
 * engine, which moves into the player, and the video works on that same machine.
 */
#pragma once

// How the script-video fuzzer runs: a movie of one Video instance ("screen") whose scripts'
// NetConnection, NetStream and Video calls come from the input while an FLV (the rest of the
// input) arrives in pieces, the streams' clocks move and the stage is drawn. Shared by the
// fuzz target and the test that replays fuzz/regressions/script_video.
//
// Input: [piece size][call count][calls, two bytes each: which call, its argument][FLV bytes].
// Every address the script plays is that FLV, except "missing", which is not found.

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "swf/format/movie.h"
#include "swf/player/player.h"
#include "swf/render/renderer.h"
#include "swf/script/script_engine.h"
#include "swf/video/script_video.h"

namespace swf::fuzzing {

// A 64x48 stage at 10 frames a second holding an empty 64x48 Sorenson stream named "screen".
inline std::vector<std::uint8_t> scriptVideoMovie() {
    std::vector<std::uint8_t> body;
    // The stage rectangle: 12-bit fields 0, 1280, 0, 960 twips.
    std::uint64_t bits = 12;
    for (std::uint64_t v : {0, 1280, 0, 960}) bits = bits << 12 | v;
    // The rectangle is 5 bits of field width and four fields of 12, 53 bits in all, written high
    // bits first. The shifts run from 45 down to -3: seven bytes, the last moved left by 3 so that
    // zero bits fill it.
    for (int shift = 53 - 8; shift > -8; shift -= 8)
        body.push_back(std::uint8_t(shift >= 0 ? bits >> shift : bits << -shift));
    body.insert(body.end(), {0, 10, 1, 0});  // 10 frames a second, one frame
    auto tag = [&](int code, std::vector<std::uint8_t> data) {
        // The short tag header has the code above six bits of length. Length 63 would announce a
        // long header, so a body must stay below that; the longest here has 12 bytes.
        const auto header = std::uint16_t(code << 6 | int(data.size()));
        body.push_back(std::uint8_t(header));
        body.push_back(std::uint8_t(header >> 8));
        body.insert(body.end(), data.begin(), data.end());
    };
    tag(9, {255, 255, 255});                    // white background
    tag(60, {1, 0, 0, 0, 64, 0, 48, 0, 0, 2});  // DefineVideoStream 1, no frames, Sorenson
    tag(26, {0x22, 1, 0, 1, 0, 's', 'c', 'r', 'e', 'e', 'n', 0});  // placed at depth 1
    tag(1, {});
    tag(0, {});
    std::vector<std::uint8_t> swf = {'F', 'W', 'S', 8, 0, 0, 0, 0};
    swf.insert(swf.end(), body.begin(), body.end());
    const auto size = std::uint32_t(swf.size());
    // The length field counts the whole file with its 8 header bytes, low byte first, so it is
    // filled in once everything is in place.
    for (int i = 0; i < 4; ++i) swf[std::size_t(4 + i)] = std::uint8_t(size >> (8 * i));
    return swf;
}

class FuzzStreams : public video::StreamLoader, public script::ScriptHost {
  public:
    FuzzStreams(std::span<const std::uint8_t> flv, std::size_t piece) : flv_(flv), piece_(piece) {}
    // Ids start at 1 and are not reused, so a late cancel cannot hit a newer stream.
    int openStream(const std::string& url) override {
        open_.push_back({++ids_, url == "missing", 0});
        return ids_;
    }
    void cancelStream(int id) override {
        std::erase_if(open_, [id](const Open& o) { return o.id == id; });
    }
    double elapsedMs() override { return clockMs; }
    // Hands each open stream its next piece. A 150-byte FLV in pieces of 65 arrives as 65, 65 and
    // 20, and its end is told in the same call as the last piece. An empty FLV ends at once.
    void deliver(video::ScriptVideo& video) {
        // The list is taken out first, because received and ended may lead back into openStream
        // and change open_ during the loop. A stream opened that way gets its first bytes at the
        // next deliver.
        for (Open& o : std::exchange(open_, {})) {
            const std::size_t n = o.missing ? 0 : std::min(piece_, flv_.size() - o.sent);
            if (n) video.received(o.id, flv_.subspan(o.sent, n), std::int64_t(flv_.size()));
            o.sent += n;
            if (o.missing || o.sent >= flv_.size())
                video.ended(o.id, !o.missing);
            else
                open_.push_back(o);
        }
    }
    double clockMs = 0;

  private:
    struct Open {
        int id;
        bool missing;
        std::size_t sent;
    };
    std::span<const std::uint8_t> flv_;
    std::size_t piece_;
    std::vector<Open> open_;
    int ids_ = 0;
};

inline void playScriptVideoQuietly(std::span<const std::uint8_t> in) {
    if (in.size() < 2) return;
    // Between 1 and 16321 bytes. The 1 keeps a zero byte from stalling delivery and from dividing
    // by zero where the ticks are counted.
    const std::size_t piece = 1 + std::size_t{in[0]} * 64;
    // At most 32 calls, and no more than the bytes present can fill; an odd byte left over belongs
    // to the FLV.
    const std::size_t callCount = std::min<std::size_t>(in[1] % 33, (in.size() - 2) / 2);
    const auto calls = in.subspan(2, callCount * 2);
    const auto flv = in.subspan(2 + callCount * 2);

    static const std::vector<std::uint8_t> swf = scriptVideoMovie();
    const auto movie = std::make_shared<const Movie>(parseMovie(swf, fuzzLimits()));
    FuzzStreams streams(flv, piece);
    script::Settings settings;
    settings.swfVersion = 8;
    auto engine = std::make_unique<script::ScriptEngine>(movie, settings, streams);
    // The reference stays good when engine moves into the player, since moving a unique_ptr leaves
    // the object where it is.
    script::Vm& vm = engine->vm();
    video::NetStreamLimits limits;
    limits.maxVideoBytes = std::size_t{4} << 20;
    limits.events.maxEvents = 256;
    auto video = std::make_unique<video::ScriptVideo>(vm, streams, limits);
    Player player(movie, PlayerLimits{}, std::move(engine));
    Renderer renderer(*movie);
    renderer.showAttachedVideo(&video->attached());

    using script::Value;
    script::Object* root = vm.level(0);
    script::Object* screen = root ? vm.resolvePath(root, "screen") : nullptr;
    Value ns;
    try {
        const Value global = Value::object(vm.global());
        const Value nc = vm.construct(vm.getMember(global, "NetConnection"), {});
        const Value none = Value::null();
        if (nc.isObject()) vm.callMethod(nc.asObject(), "connect", std::span(&none, 1));
        ns = vm.construct(vm.getMember(global, "NetStream"), std::span(&nc, 1));
    } catch (...) {
        return;
    }
    if (!root || !screen || !ns.isObject()) return;
    // Kept as the root's members, so that they live as scripts' objects do.
    vm.setMember(root, vm.intern("ns"), ns);
    script::Object* stream = ns.asObject();
    auto call = [&](script::Object* on, const char* name, std::vector<Value> args) {
        vm.callMethod(on, name, args);
    };
    QImage image(32, 24, QImage::Format_ARGB32_Premultiplied);
    const QTransform view = Renderer::showAll(player.stageRect(), image.size());
    constexpr Renderer::Quality kQualities[] = {Renderer::Quality::High, Renderer::Quality::Low};
    // 10 calls and 1000 bytes in pieces of 65 give 10 + 15 + 8 = 33 ticks. As there are at most 32
    // calls, the cap of 48 does not cut any off.
    const std::size_t ticks = std::min<std::size_t>(48, callCount + flv.size() / piece + 8);
    for (std::size_t t = 0; t < ticks; ++t) {
        if (t < callCount) {
            const std::uint8_t arg = calls[2 * t + 1];
            const auto number = [&](double scale, double from = 0) {
                return Value::number(from + arg * scale);
            };
            switch (calls[2 * t] % 12) {
                case 0:
                    call(stream, "play", {Value::string(vm.newString("clip.flv"))});
                    break;
                case 1:
                    call(stream, "play", {Value::string(vm.newString("missing"))});
                    break;
                case 2:
                    call(stream, "pause", {});
                    break;
                case 3:
                    call(stream, "pause", {Value::boolean(arg & 1)});
                    break;
                case 4:
                    // Seeks from -1 to just under 15 seconds: argument 0 gives -1, 16 gives 0.
                    call(stream, "seek", {number(1 / 16.0, -1)});
                    break;
                case 5:
                    call(stream, "close", {});
                    break;
                case 6:
                    call(stream, "setBufferTime", {number(1 / 32.0)});
                    break;
                case 7:
                    call(screen, "attachVideo", {arg & 1 ? Value::null() : ns});
                    break;
                case 8:
                    call(screen, "clear", {});
                    break;
                case 9:
                    vm.setMember(screen, vm.intern("deblocking"), number(1, -1));
                    vm.setMember(screen, vm.intern("smoothing"), Value::boolean(arg & 1));
                    break;
                default:
                    // The values are dropped; the reads run the getters in whatever state the
                    // calls so far have left.
                    for (const char* name : {"time", "bytesLoaded", "bytesTotal", "bufferLength",
                                             "bufferTime", "currentFps"})
                        (void)vm.getMember(ns, name);
                    for (const char* name : {"width", "height", "deblocking", "smoothing"})
                        (void)vm.getMember(Value::object(screen), name);
                    break;
            }
        }
        streams.deliver(*video);
        video->tick();
        // 100 ms is one frame at the movie's 10 frames a second, so stream time and the timeline
        // keep step.
        streams.clockMs += 100;
        player.advance();
        // Every third tick draws, in turn at High and Low: tick 0 High, 3 Low, 6 High.
        if (t % 3 == 0) {
            QPainter painter(&image);
            renderer.draw(painter, player, view, kQualities[t / 3 % 2]);
        }
    }
    video.reset();  // before the machine it serves, which the player owns
}

}  // namespace swf::fuzzing
