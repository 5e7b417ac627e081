#pragma once

// How the scene fuzzer runs: the AVM1 fuzzer's movie (avm1_input.h) played with its scripts
// and drawn after every tick, so that what scripts set (filters, nine-slice grids, scroll
// rectangles, backgrounds, HTML text with images, text of either direction, bitmaps) reaches
// the renderer and the text layout. Shared by the fuzz target and the test that replays
// fuzz/regressions/scene.

#include <QImage>
#include <QPainter>

#include "fuzz/avm1_input.h"
#include "swf/render/edit_text_instance.h"
#include "swf/render/renderer.h"

namespace swf::fuzzing {

inline void runAndDrawAvm1(std::span<const std::uint8_t> input) {
    auto movie = avm1Movie(input);
    if (!movie) return;
    struct Host : script::ScriptHost {
        void trace(std::string_view) override {}
        double elapsedMs() override { return now; }
        double now = 0;
    } host;
    script::Settings settings;
    settings.timeLimit = std::chrono::milliseconds(10);
    settings.heapLimit = std::size_t{64} << 20;
    settings.recursionLimit = 64;
    settings.fixedDate = 0;
    settings.swfVersion = movie->header.version;
    // The renderer outlives the player, whose scripts draw into bitmaps with it.
    Renderer renderer(*movie);
    auto engine = std::make_unique<script::ScriptEngine>(movie, settings, host);
    engine->setBitmapDrawer(&renderer);
    PlayerLimits limits;
    limits.maxInstances = 2000;
    limits.maxStepWork = 20000;
    Player player(movie, limits, std::move(engine), StartState::Playing,
                  render::makeTextMeasurer(movie));
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    const QTransform view = Renderer::showAll(player.stageRect(), image.size());
    constexpr Renderer::Quality kQualities[] = {Renderer::Quality::High, Renderer::Quality::Low};
    for (int tick = 0; tick < 6; ++tick) {
        host.now += 1000.0 / 24;
        player.advance();
        if (tick == 3) {
            // A change of the view's size, heard by Stage's listeners in noScale mode.
            player.runStep([&] { player.setViewSize(90, 70); });
            player.gotoFrame(1);
        }
        QPainter painter(&image);
        renderer.draw(painter, player, view, kQualities[tick % 2]);
    }
    (void)renderer.warnings();
}

}  // namespace swf::fuzzing
