#pragma once

// How the engine fuzzer runs a movie: parse, play a bounded number of frames with a few seeks
// backward and forward, and draw every frame into a small image at each quality in turn.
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
        {
            QPainter painter(&image);
            renderer.draw(painter, player, view, kQualities[step % 4]);
        }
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

}  // namespace swf::fuzzing
