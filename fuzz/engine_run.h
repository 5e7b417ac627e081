#pragma once

// How the engine fuzzer runs a movie: parse, play a bounded number of frames with a few seeks
// backward and forward, and draw them into a small image at each quality in turn.
// Shared by the fuzz target and the regression test that replays fuzz/regressions/engine.

#include <QImage>
#include <QPainter>
#include <memory>

#include "fuzz/fuzz_inputs.h"
#include "swf/player/player.h"
#include "swf/render/renderer.h"

namespace swf::fuzzing {

inline constexpr int kEngineFrames = 16;

inline void playAndDrawQuietly(std::span<const std::uint8_t> bytes) {
    std::shared_ptr<Movie> movie;
    try {
        movie = std::make_shared<Movie>(parseMovie(bytes, fuzzLimits()));
    } catch (const FormatError&) {
        return;
    }
    Player player(movie);
    Renderer renderer(*movie);
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    const QTransform view = Renderer::showAll(player.stageRect(), image.size());
    constexpr Renderer::Quality kQualities[] = {Renderer::Quality::High, Renderer::Quality::Low,
                                                Renderer::Quality::Medium, Renderer::Quality::Best};
    for (int step = 0; step < kEngineFrames; ++step) {
        // Every other frame is drawn, each quality twice: drawing costs most, and the player's
        // steps between drawings still run.
        if (step % 2 == 0) {
            QPainter painter(&image);
            renderer.draw(painter, player, view, kQualities[step / 2 % 4]);
        }
        // The pointer sweeps the stage, pressed over part of the way, so that buttons and
        // their actions run between the steps.
        const Rect stage = player.stageRect();
        player.pointerMove(stage.xMin + double(stage.width()) * (step * 5 % 16) / 16.0,
                           stage.yMin + double(stage.height()) * (step * 3 % 16) / 16.0);
        if (step == 3) player.pointerDown();
        if (step == 9) player.pointerUp();
        if (step == 14) player.pointerLeave();
        switch (step) {
            case 6:
                player.gotoFrame(player.frameCount());
                break;
            case 8:
                player.prevFrame();
                break;
            case 10:
                player.gotoFrame(1);
                break;
            case 12:
                player.nextFrame();
                player.play();
                break;
            default:
                player.advance();
                break;
        }
    }
    (void)renderer.warnings();
}

// Streamed input, as a web download plays it: the movie (all but the last byte) arrives in
// pieces whose size comes from the last byte; the player starts once the header is in, hears
// of each piece's frames, steps and draws between pieces, and plays on after the last.
inline void playStreamedQuietly(std::span<const std::uint8_t> in) {
    if (in.empty()) return;
    const std::size_t step = std::size_t{in.back()} * 16 + 1;
    const std::span<const std::uint8_t> bytes = in.first(in.size() - 1);
    auto stream = std::make_shared<MovieStream>(fuzzLimits());
    std::unique_ptr<Player> player;
    std::unique_ptr<Renderer> renderer;
    QImage image(32, 24, QImage::Format_ARGB32_Premultiplied);
    auto tick = [&](bool complete) {
        if (!player && stream->headerReady()) {
            // The movie lives in the stream and grows with it, as the movie control keeps it.
            player =
                std::make_unique<Player>(std::shared_ptr<const Movie>(stream, &stream->movie()));
            renderer = std::make_unique<Renderer>(stream->movie());
        }
        if (!player) return;
        player->setFramesLoaded(int(stream->framesLoaded()), complete);
        player->advance();
        QPainter painter(&image);
        renderer->draw(painter, *player, Renderer::showAll(player->stageRect(), image.size()),
                       Renderer::Quality::Medium);
    };
    try {
        for (std::size_t pos = 0, pieces = 0; pos < bytes.size() && pieces < 32;
             pos += step, ++pieces) {
            stream->feed(bytes.subspan(pos, std::min(step, bytes.size() - pos)));
            tick(false);
        }
        stream->finish();
    } catch (const FormatError&) {
        return;
    }
    tick(true);
    if (player) {
        player->gotoFrame(1);
        tick(true);
    }
}

}  // namespace swf::fuzzing
