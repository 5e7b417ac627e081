#pragma once

// Small movies for the drawing tests: written with the test-side SWF writer, read by the
// format library, played by the player and drawn by the renderer, as a user's movie would be.

#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>

#include "render_tags.h"
#include "swf/format/movie.h"
#include "swf/player/player.h"
#include "swf/render/renderer.h"
#include "swf_writer.h"

namespace swf::render::test {

using namespace swf::testing;

inline constexpr int kPx = 20;  // twips per pixel

struct Scene {
    std::shared_ptr<Movie> movie;
    std::unique_ptr<Player> player;
    std::unique_ptr<Renderer> renderer;

    explicit Scene(const Bytes& bytes)
        : movie(std::make_shared<Movie>(parseMovie(bytes))),
          player(std::make_unique<Player>(movie)),
          renderer(std::make_unique<Renderer>(*movie)) {}

    // The current frame at 20 twips per pixel (times `zoom`).
    QImage render(Renderer::Quality q = Renderer::Quality::High, double zoom = 1.0) {
        const swf::Rect stage = player->stageRect();
        QImage image(int(stage.width() / kPx * zoom), int(stage.height() / kPx * zoom),
                     QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        renderer->draw(painter, *player,
                       Renderer::actualSize(stage) * QTransform::fromScale(zoom, zoom), q);
        return image;
    }
};

// A rectangle in pixels, filled with one fill style.
inline ShapeDesc rectDesc(int x0, int y0, int x1, int y1, Fill fill) {
    ShapeDesc s;
    s.fills = {fill};
    s.moveStyle(x0 * kPx, y0 * kPx, -1, 1, -1)
        .lineBy((x1 - x0) * kPx, 0)
        .lineBy(0, (y1 - y0) * kPx)
        .lineBy(-(x1 - x0) * kPx, 0)
        .lineBy(0, -(y1 - y0) * kPx);
    return s;
}

inline Bytes rectShape(std::uint16_t id, int x0, int y0, int x1, int y1, Color c) {
    return defineShape(id, {x0 * kPx, x1 * kPx, y0 * kPx, y1 * kPx},
                       rectDesc(x0, y0, x1, y1, Fill::solid(c)), 3);
}

// A circle of eight quadratic curves, in pixels.
inline Bytes circleShape(std::uint16_t id, double cx, double cy, double r, Color c) {
    ShapeDesc s;
    s.fills = {Fill::solid(c)};
    const double step = M_PI / 4, reach = r / std::cos(step / 2);
    auto at = [&](double radius, double angle) {
        return std::pair<int, int>{int(std::lround((cx + radius * std::cos(angle)) * kPx)),
                                   int(std::lround((cy + radius * std::sin(angle)) * kPx))};
    };
    auto [px, py] = at(r, 0);
    s.moveStyle(px, py, -1, 1, -1);
    for (int i = 0; i < 8; ++i) {
        auto [qx, qy] = at(reach, step * (i + 0.5));
        auto [ax, ay] = at(r, step * (i + 1));
        s.curveBy(qx - px, qy - py, ax - qx, ay - qy);
        px = ax;
        py = ay;
    }
    const int x0 = int((cx - r) * kPx), x1 = int((cx + r) * kPx);
    const int y0 = int((cy - r) * kPx), y1 = int((cy + r) * kPx);
    return defineShape(id, {x0, x1, y0, y1}, s, 3);
}

inline Place placeAt(std::uint16_t depth, std::uint16_t id, int xPx = 0, int yPx = 0) {
    Place p;
    p.depth = depth;
    p.characterId = id;
    if (xPx || yPx) {
        p.hasMatrix = true;
        p.matrix.translateX = xPx * kPx;
        p.matrix.translateY = yPx * kPx;
    }
    return p;
}

inline MovieBuilder stageOf(int w, int h) {
    MovieBuilder m;
    m.stage({0, w * kPx, 0, h * kPx}).background(255, 255, 255);
    return m;
}

inline bool near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance &&
           std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

}  // namespace swf::render::test
