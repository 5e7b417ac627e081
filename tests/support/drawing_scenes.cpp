#include "drawing_scenes.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "render_tags.h"
#include "timeline_tags.h"

namespace swf::testing {
namespace {

struct Lcg {
    std::uint32_t state = 12345;
    std::uint32_t next() { return state = state * 1664525u + 1013904223u; }
    int in(int lo, int hi) { return lo + int(next() % std::uint32_t(hi - lo)); }
    std::uint8_t byte() { return std::uint8_t(next() >> 24); }
};

// The tags of manyShapesMovie's frame: definitions and placements at depths 1..2000.
std::vector<Tag> manyShapes() {
    std::vector<Tag> tags;
    Lcg rng;
    for (int i = 0; i < 2000; ++i) {
        const std::uint16_t id = std::uint16_t(i + 1);
        const int size = rng.in(20, 80) * 20, r = size / 4;
        const Color a{std::uint8_t(rng.in(0, 255)), std::uint8_t(rng.in(0, 255)), 40, 255};
        const Color b{30, std::uint8_t(rng.in(0, 255)), std::uint8_t(rng.in(0, 255)), 200};
        Matrix gm;
        gm.scaleX = gm.scaleY = size / 32768.0;
        gm.translateX = gm.translateY = size / 2;
        ShapeDesc s;
        s.fills = {Fill::gradient(i % 2 ? 0x10 : 0x12, gm, {{0, a}, {255, b}})};
        s.lines = {Line::solid(40, {0, 0, 0, 255})};
        s.moveStyle(r, 0, -1, 1, 1)
            .lineBy(size - 2 * r, 0)
            .curveBy(r, 0, 0, r)
            .lineBy(0, size - 2 * r)
            .curveBy(0, r, -r, 0)
            .lineBy(-(size - 2 * r), 0)
            .curveBy(-r, 0, 0, -r)
            .lineBy(0, -(size - 2 * r))
            .curveBy(0, -r, r, 0);
        tags.push_back({kDefineShape3, defineShape(id, {-20, size + 20, -20, size + 20}, s, 3)});
        const int x = rng.in(0, 760) * 20;
        const int y = rng.in(0, 560) * 20;
        tags.push_back(placeTag(id, id, x, y));
    }
    return tags;
}

// A closed outline of `points` curves about (0, 0) whose radius wobbles between `radius` and
// a little more, the way a hand-drawn blob does; `points` 8 with no wobble is a disc.
void blob(ShapeDesc& s, int radius, int points, double wobble, Lcg& rng) {
    const double pi = std::acos(-1.0);
    std::vector<std::pair<int, int>> anchors, controls;
    for (int k = 0; k < points; ++k) {
        const double r = radius * (1 + wobble * (rng.in(0, 100) / 100.0));
        const double a = 2 * pi * k / points, c = 2 * pi * (k + 0.5) / points;
        anchors.push_back({int(std::lround(r * std::cos(a))), int(std::lround(r * std::sin(a)))});
        const double rc = r / std::cos(pi / points);
        controls.push_back(
            {int(std::lround(rc * std::cos(c))), int(std::lround(rc * std::sin(c)))});
    }
    auto [x, y] = anchors[0];
    s.moveStyle(x, y, -1, 1, -1);
    for (int k = 0; k < points; ++k) {
        const auto [cx, cy] = controls[std::size_t(k)];
        const auto [ax, ay] = anchors[std::size_t((k + 1) % points)];
        s.curveBy(cx - x, cy - y, ax - cx, ay - cy);
        x = ax;
        y = ay;
    }
}

}  // namespace

Bytes manyShapesMovie() {
    MovieBuilder movie;
    movie.stage({0, 800 * 20, 0, 600 * 20}).background(255, 255, 255);
    addFrame(movie, manyShapes());
    return movie.build();
}

Bytes heavySceneMovie() {
    MovieBuilder movie;
    movie.stage({0, 800 * 20, 0, 600 * 20}).background(250, 246, 236);
    Lcg rng;
    std::vector<Tag> tags;
    for (int i = 0; i < 300; ++i) {
        const std::uint16_t id = std::uint16_t(i + 1);
        const int radius = rng.in(60, 260) * 20;
        const std::uint8_t alpha = std::uint8_t(rng.in(128, 180));
        const Color a{rng.byte(), rng.byte(), rng.byte(), alpha};
        const Color b{rng.byte(), rng.byte(), rng.byte(), alpha};
        Matrix gm;
        gm.scaleX = gm.scaleY = radius * 2 / 32768.0;
        ShapeDesc s;
        switch (i % 3) {
            case 0:
                s.fills = {Fill::gradient(0x12, gm, {{0, a}, {255, b}})};
                break;
            case 1:
                s.fills = {Fill::gradient(0x10, gm, {{0, a}, {128, b}, {255, a}})};
                break;
            default:
                s.fills = {Fill::solid(a)};
                break;
        }
        blob(s, radius, i % 2 ? 8 : 12, i % 2 ? 0.0 : 0.3, rng);
        const int reach = radius * 3 / 2;
        tags.push_back({kDefineShape3, defineShape(id, {-reach, reach, -reach, reach}, s, 3)});
        tags.push_back(placeTag(id, id, rng.in(0, 800) * 20, rng.in(0, 600) * 20));
    }
    addFrame(movie, tags);
    return movie.build();
}

Bytes movingSpriteMovie(int frames) {
    MovieBuilder movie;
    movie.stage({0, 800 * 20, 0, 600 * 20}).background(255, 255, 255).frameRate(24);
    std::vector<Tag> first = manyShapes();
    constexpr std::uint16_t kDisc = 3000, kSprite = 3001, kDepth = 2001;
    Lcg rng;
    ShapeDesc disc;
    disc.fills = {Fill::solid({200, 30, 30, 255})};
    blob(disc, 400, 8, 0.0, rng);
    first.push_back({kDefineShape3, defineShape(kDisc, {-440, 440, -440, 440}, disc, 3)});
    first.push_back(spriteTag(kSprite, {{placeTag(1, kDisc)}}));
    first.push_back(placeTag(kDepth, kSprite, 1000, 1000));
    addFrame(movie, first);
    for (int f = 1; f < frames; ++f)
        addFrame(movie, {moveTag(kDepth, 1000 + (f * 97) % 14000, 1000 + (f * 61) % 10000)});
    return movie.build();
}

}  // namespace swf::testing
