// The kept picture of the movie control drawn again only where the stage changed must come out
// as the whole picture drawn afresh, pixel for pixel, frame after frame.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>
#include <string>

#include "control/movie_frame.h"
#include "render_tags.h"
#include "swf/format/movie.h"
#include "swf/player/player.h"
#include "swf/render/renderer.h"
#include "timeline_tags.h"

namespace {

using namespace swf::testing;

constexpr int kPx = 20;

// A rounded square of `size` pixels with a gradient and an outline `line` twips wide (0 is a
// hairline).
Tag roundSquare(std::uint16_t id, int size, Color a, Color b, std::uint16_t line) {
    const int s = size * kPx, r = s / 4;
    Matrix gm;
    gm.scaleX = gm.scaleY = s / 32768.0;
    gm.translateX = gm.translateY = s / 2;
    ShapeDesc d;
    d.fills = {Fill::gradient(0x12, gm, {{0, a}, {255, b}})};
    d.lines = {Line::solid(line, {20, 20, 20, 255})};
    d.moveStyle(r, 0, -1, 1, 1)
        .lineBy(s - 2 * r, 0)
        .curveBy(r, 0, 0, r)
        .lineBy(0, s - 2 * r)
        .curveBy(0, r, -r, 0)
        .lineBy(-(s - 2 * r), 0)
        .curveBy(-r, 0, 0, -r)
        .lineBy(0, -(s - 2 * r))
        .curveBy(0, -r, r, 0);
    const int m = line / 2 + kPx;
    return {kDefineShape3, defineShape(id, {-m, s + m, -m, s + m}, d, 3)};
}

Tag solidRect(std::uint16_t id, int w, int h, Color c) {
    ShapeDesc d;
    d.fills = {Fill::solid(c)};
    d.moveStyle(0, 0, -1, 1, -1)
        .lineBy(w * kPx, 0)
        .lineBy(0, h * kPx)
        .lineBy(-w * kPx, 0)
        .lineBy(0, -h * kPx);
    return {kDefineShape3, defineShape(id, {0, w * kPx, 0, h * kPx}, d, 3)};
}

Tag place3(std::uint16_t depth, std::uint16_t id, int x, int y, Bytes filters, int blend) {
    Place p;
    p.version = 3;
    p.depth = depth;
    p.characterId = id;
    p.hasMatrix = true;
    p.matrix.translateX = x;
    p.matrix.translateY = y;
    p.filterList = std::move(filters);
    p.blendMode = blend;
    return placeTag(p);
}

Tag place(std::uint16_t depth, std::uint16_t id, int x, int y, int clipDepth) {
    Place p;
    p.depth = depth;
    p.characterId = id;
    p.hasMatrix = true;
    p.matrix.translateX = x;
    p.matrix.translateY = y;
    p.clipDepth = clipDepth;
    return placeTag(p);
}

Tag tint(std::uint16_t depth, int frame) {
    Place p;
    p.move = true;
    p.depth = depth;
    p.hasColorTransform = true;
    p.colorTransform.hasMult = p.colorTransform.hasAdd = true;
    p.colorTransform.mult[0] = std::int16_t(256 - 20 * frame);
    p.colorTransform.add[2] = std::int16_t(15 * frame);
    return placeTag(p);
}

// Moves what is at `depth` to (x, y) scaled, or with `id` places that character so.
Tag stretch(std::uint16_t depth, int x, int y, double scaleX, double scaleY, int id = -1) {
    Place p;
    p.move = id < 0;
    p.characterId = id;
    p.depth = depth;
    p.hasMatrix = true;
    p.matrix.translateX = x;
    p.matrix.translateY = y;
    p.matrix.scaleX = scaleX;
    p.matrix.scaleY = scaleY;
    return placeTag(p);
}

Tag ratio(std::uint16_t depth, int value) {
    Place p;
    p.move = true;
    p.depth = depth;
    p.ratio = value;
    return placeTag(p);
}

// Twelve frames of a busy stage at 400x300: a still background of outlined gradient squares
// and a turned bitmap fill; over it a hairline sprite wandering (gone for two frames), a blurred
// and shadowed sprite, a multiplying and a differencing one, a mask moving over a gradient and a
// child moving under it, a morph changing its ratio, a square changing colour, and a sprite playing
// its own four-frame loop.
Bytes busyMovie() {
    MovieBuilder movie;
    movie.stage({0, 400 * kPx, 0, 300 * kPx}).background(240, 240, 225);
    std::vector<Tag> first;
    std::uint32_t seed = 7;
    auto next = [&](int lo, int hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + int((seed >> 8) % std::uint32_t(hi - lo));
    };
    for (std::uint16_t i = 1; i <= 40; ++i) {
        first.push_back(roundSquare(i, next(20, 90), {std::uint8_t(next(0, 255)), 90, 40, 255},
                                    {30, std::uint8_t(next(0, 255)), 200, 180}, 30));
        first.push_back(place(i, i, next(0, 360) * kPx, next(0, 260) * kPx, -1));
    }
    first.push_back(roundSquare(100, 30, {250, 0, 0, 255}, {250, 200, 0, 255}, 0));
    first.push_back(spriteTag(101, {{placeTag(1, 100)}}));
    first.push_back(place(50, 101, 10 * kPx, 10 * kPx, -1));

    FilterDesc blur;
    blur.blurX = blur.blurY = 6;
    blur.passes = 2;
    FilterDesc shadow;
    shadow.kind = FilterDesc::DropShadow;
    shadow.color = {0, 0, 0, 160};
    shadow.distance = 5;
    shadow.angle = 0.8;
    first.push_back(solidRect(102, 40, 25, {30, 120, 220, 255}));
    first.push_back(spriteTag(103, {{placeTag(1, 102)}}));
    first.push_back(place3(60, 103, 200 * kPx, 40 * kPx, filterList({blur, shadow}), -1));

    first.push_back(solidRect(104, 60, 40, {250, 120, 30, 200}));
    first.push_back(spriteTag(105, {{placeTag(1, 104)}}));
    first.push_back(place3(70, 105, 50 * kPx, 200 * kPx, {}, 3));   // multiply
    first.push_back(place3(71, 105, 300 * kPx, 150 * kPx, {}, 7));  // difference

    first.push_back(solidRect(106, 50, 50, {0, 0, 0, 255}));
    first.push_back(roundSquare(107, 120, {0, 200, 90, 255}, {90, 0, 200, 255}, 40));
    first.push_back(solidRect(108, 20, 20, {255, 255, 255, 255}));
    first.push_back(place(80, 106, 150 * kPx, 150 * kPx, 85));
    first.push_back(place(81, 107, 140 * kPx, 140 * kPx, -1));
    first.push_back(place(82, 108, 160 * kPx, 160 * kPx, -1));

    ShapeDesc startShape, endShape;
    startShape.fills = {Fill::solid({200, 0, 120, 255})};
    startShape.moveStyle(0, 0, -1, 1, -1)
        .lineBy(800, 0)
        .lineBy(0, 800)
        .lineBy(-800, 0)
        .lineBy(0, -800);
    endShape.fills = {Fill::solid({0, 120, 200, 128})};
    endShape.moveStyle(400, -400, -1, 1, -1)
        .lineBy(1200, 400)
        .lineBy(-400, 1200)
        .lineBy(-400, -400)
        .lineBy(-400, -1200);
    first.push_back(
        {kDefineMorphShape,
         defineMorphShape(109, 1, {0, 800, 0, 800}, {0, 1600, -400, 1200}, startShape, endShape)});
    first.push_back(place(90, 109, 320 * kPx, 30 * kPx, -1));
    first.push_back(ratio(90, 0));

    // A smoothed bitmap fill turned a little, under the wandering sprite's road: its pixels
    // are stepped along each span as a gradient's colours are.
    std::vector<std::uint32_t> checks;
    for (int k = 0; k < 16; ++k)
        checks.push_back(0xff000000u | std::uint32_t(k * 0x0f1d35 + 0x203040));
    first.push_back(
        {kDefineBitsLossless, defineBitsLossless(112, 5, 4, 4, 0, losslessPixels(1, checks))});
    Matrix turned;
    turned.scaleX = turned.scaleY = 7.3 * kPx;
    turned.rotateSkew0 = 2.1 * kPx;
    turned.rotateSkew1 = -2.1 * kPx;
    ShapeDesc tiled;
    tiled.fills = {Fill::bitmap(112, turned, 0x40)};
    tiled.moveStyle(0, 0, -1, 1, -1)
        .lineBy(170 * kPx, 0)
        .lineBy(0, 90 * kPx)
        .lineBy(-170 * kPx, 0)
        .lineBy(0, -90 * kPx);
    first.push_back({kDefineShape3, defineShape(113, {0, 170 * kPx, 0, 90 * kPx}, tiled, 3)});
    first.push_back(place(45, 113, 60 * kPx + 7, 40 * kPx + 3, -1));

    first.push_back(solidRect(110, 30, 30, {200, 200, 200, 255}));
    first.push_back(place(95, 110, 20 * kPx, 120 * kPx, -1));

    std::vector<std::vector<Tag>> loop;
    for (int f = 0; f < 4; ++f)
        loop.push_back({f == 0 ? placeTag(1, 108) : moveTag(1, f * 6 * kPx, f * 3 * kPx)});
    first.push_back(spriteTag(111, loop));
    first.push_back(place(99, 111, 250 * kPx, 250 * kPx, -1));

    addFrame(movie, first);

    for (int f = 1; f < 12; ++f) {
        std::vector<Tag> tags;
        if (f == 5) tags.push_back(removeTag(50));
        if (f == 7) tags.push_back(place(50, 101, 300 * kPx, 20 * kPx, -1));
        if (f < 5 || f > 7)
            tags.push_back(moveTag(50, (10 + 23 * f) * kPx + 7, (10 + 9 * f) * kPx));
        tags.push_back(moveTag(60, (200 - 7 * f) * kPx, (40 + 11 * f) * kPx + 3));
        tags.push_back(moveTag(70, (50 + 13 * f) * kPx, 200 * kPx));
        if (f % 3 == 0) tags.push_back(moveTag(71, (300 - 5 * f) * kPx, (150 + 2 * f) * kPx));
        tags.push_back(moveTag(80, (150 + 4 * f) * kPx, (150 - 3 * f) * kPx));
        tags.push_back(moveTag(82, (160 - 6 * f) * kPx, (160 + 5 * f) * kPx));
        tags.push_back(ratio(90, f * 65535 / 11));
        tags.push_back(tint(95, f));
        addFrame(movie, tags);
    }
    return movie.build();
}

std::string firstDifference(const QImage& a, const QImage& b) {
    QRect where;
    int count = 0, most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                where |= QRect(x, y, 1, 1);
                ++count;
                most = std::max(most, std::abs(qRed(a.pixel(x, y)) - qRed(b.pixel(x, y))) +
                                          std::abs(qGreen(a.pixel(x, y)) - qGreen(b.pixel(x, y))) +
                                          std::abs(qBlue(a.pixel(x, y)) - qBlue(b.pixel(x, y))));
            }
    if (!count) return {};
    return std::to_string(count) + " pixels in " + std::to_string(where.x()) + "," +
           std::to_string(where.y()) + " " + std::to_string(where.width()) + "x" +
           std::to_string(where.height()) + ", most " + std::to_string(most);
}

// Draws every frame of `bytes` twice round, each time where the damage says and whole, under
// views of several sizes and qualities, and expects at least `leastPartial` pictures drawn in
// part in each view. The frames are gone to, or played (so that sprites play too).
void expectDrawnWhereChangedEqualsWhole(const Bytes& bytes, int leastPartial, bool played) {
    const auto movie = std::make_shared<const swf::Movie>(swf::parseMovie(bytes));
    struct View {
        const char* name;
        QSize logical;
        qreal ratio;
        swf::Renderer::Quality quality;
    };
    const View views[] = {
        {"actual size", {400, 300}, 1.0, swf::Renderer::Quality::High},
        {"shrunk, dense screen", {333, 257}, 1.5, swf::Renderer::Quality::High},
        {"enlarged", {917, 601}, 1.0, swf::Renderer::Quality::Medium},
        {"low quality", {400, 300}, 1.0, swf::Renderer::Quality::Low},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        swf::Player player(movie);
        if (!played) player.stop();
        swf::Renderer renderer(*movie), fresh(*movie);
        control::MovieFrame frame;
        const QTransform view = swf::Renderer::showAll(player.stageRect(), v.logical);
        int partial = 0;
        for (int f = 1; f <= 2 * player.frameCount(); ++f) {
            // Twice round: the second time the timeline goes back to its first frame.
            if (!played)
                player.gotoFrame((f - 1) % player.frameCount() + 1);
            else if (f > 1)
                player.advance();
            ASSERT_TRUE(frame.update(renderer, player, view, v.logical, v.ratio, v.quality));
            QImage kept = frame.image();
            kept.setDevicePixelRatio(1);
            const QRect drawn = frame.lastDrawn();
            if (!drawn.isEmpty() && drawn != kept.rect()) ++partial;

            QImage whole(kept.size(), QImage::Format_ARGB32_Premultiplied);
            {
                QPainter painter(&whole);
                fresh.draw(painter, player, view * QTransform::fromScale(v.ratio, v.ratio),
                           v.quality);
            }
            ASSERT_EQ(firstDifference(kept, whole), "")
                << "frame " << f << " drew " << drawn.x() << "," << drawn.y() << " "
                << drawn.width() << "x" << drawn.height();
        }
        EXPECT_GE(partial, leastPartial);
    }
}

TEST(DamageDrawing, EveryFrameDrawnWhereItChangedEqualsTheWholeFrameDrawnAfresh) {
    // The first picture is whole, and so is the jump back to the first frame with every
    // square moving; the others only draw what moved.
    expectDrawnWhereChangedEqualsWhole(busyMovie(), 2 * 12 - 4, false);
}

// A nine-sliced sprite whose child moves inside it, stretched now and then: the child shows
// elsewhere than its matrix alone puts it. An outlined square in its corner keeps its thick
// stroke's width when the sprite shrinks to less than its corners.
Bytes slicedMovie() {
    MovieBuilder movie;
    movie.stage({0, 400 * kPx, 0, 300 * kPx}).background(240, 240, 225);
    std::vector<Tag> first;
    first.push_back(solidRect(108, 20, 20, {255, 255, 255, 255}));
    first.push_back(solidRect(112, 40, 40, {120, 40, 160, 255}));
    first.push_back(roundSquare(114, 8, {250, 200, 0, 255}, {0, 120, 0, 255}, 200));
    std::vector<std::vector<Tag>> sliced;
    for (int f = 0; f < 4; ++f) {
        std::vector<Tag> tags;
        if (f == 0) tags.push_back(placeTag(1, 112));
        if (f == 0) tags.push_back(place(3, 114, kPx, kPx, -1));
        tags.push_back(f == 0 ? place(2, 108, 10 * kPx, 10 * kPx, -1)
                              : moveTag(2, (10 + f * 5) * kPx, (10 + f * 3) * kPx));
        sliced.push_back(tags);
    }
    first.push_back(spriteTag(113, sliced));
    BitWriter grid;
    grid.u16(113);
    writeRect(grid, {10 * kPx, 30 * kPx, 10 * kPx, 30 * kPx});
    first.push_back({kDefineScalingGrid, grid.data()});
    first.push_back(stretch(97, 40 * kPx, 30 * kPx, 2.5, 1.5, 113));
    addFrame(movie, first);
    for (int f = 1; f < 8; ++f) {
        std::vector<Tag> tags;
        if (f % 4 == 0) tags.push_back(stretch(97, 40 * kPx, 30 * kPx, 2.5 - f * 0.2, 3));
        if (f == 6) tags.push_back(stretch(97, 250 * kPx, 200 * kPx, 0.1, 0.08));
        addFrame(movie, tags);
    }
    return movie.build();
}

TEST(DamageDrawing, ANineSlicedSpriteIsDrawnAgainWhereItsContentShows) {
    expectDrawnWhereChangedEqualsWhole(slicedMovie(), 8, true);
}

}  // namespace
