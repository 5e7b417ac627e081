// Writes the example movies bundled with Quelmar, using the project's own SWF writer.
//   quelmar-make-examples DIR

#include "file_bytes.h"
#include "swf_writer.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace swf::testing;

// SWF coordinates count twips, 20 to a pixel; the helpers below take pixels and multiply by this.
constexpr int kTwips = 20;
constexpr int kWidth = 480, kHeight = 320, kFrames = 48;

// A filled rectangle centred on the origin, with a dark outline.
Bytes rectangle(std::uint16_t id, int w, int h, Color fill) {
    ShapeDesc s;
    s.fills = {Fill::solid(fill)};
    s.lines = {Line::solid(40, {20, 20, 30})};
    // Integer halving keeps the shape centred for even sizes only: w = 120 gives x = -1200 and a
    // right edge at 1200 twips.
    const int x = -w / 2 * kTwips, y = -h / 2 * kTwips;
    s.moveStyle(x, y, 0, 1, 1)
        .lineBy(w * kTwips, 0)
        .lineBy(0, h * kTwips)
        .lineBy(-w * kTwips, 0)
        .lineBy(0, -h * kTwips);
    // The outline is 40 twips wide and reaches 20 beyond the path, so a margin of 40 on each side
    // keeps it inside the bounds.
    return defineShape(id, {x - 40, -x + 40, y - 40, -y + 40}, s, 1);
}

// A disc of radius r drawn with eight quadratic curves.
Bytes disc(std::uint16_t id, int r, Color fill) {
    ShapeDesc s;
    s.fills = {Fill::solid(fill)};
    const double R = r * kTwips;
    // Each curve spans 45 degrees, and the tangents at its ends meet at R / cos(22.5 degrees): for
    // r = 40, R is 800 and c about 866.
    const double c = R / std::cos(M_PI / 8);  // control points lie on a wider circle
    s.moveStyle(static_cast<std::int32_t>(R), 0, 0, 1, 0);
    double px = R, py = 0;
    for (int i = 1; i <= 8; ++i) {
        const double mid = (i - 0.5) * M_PI / 4, end = i * M_PI / 4;
        const double cx = c * std::cos(mid), cy = c * std::sin(mid);
        const double ax = R * std::cos(end), ay = R * std::sin(end);
        // Deltas are rounded against the pen's real position, which px and py track in whole
        // twips, so rounding errors don't add up and the eighth curve ends exactly at the start.
        const auto cdx = static_cast<std::int32_t>(std::lround(cx - px));
        const auto cdy = static_cast<std::int32_t>(std::lround(cy - py));
        const auto adx = static_cast<std::int32_t>(std::lround(ax - px - cdx));
        const auto ady = static_cast<std::int32_t>(std::lround(ay - py - cdy));
        s.curveBy(cdx, cdy, adx, ady);
        px += cdx + adx;
        py += cdy + ady;
    }
    // Control points lie outside the disc, so a box built from c encloses every curve.
    const auto e = static_cast<std::int32_t>(c) + 20;
    return defineShape(id, {-e, e, -e, e}, s, 1);
}

// With move set, the record names no character (-1) and changes whatever already sits at that
// depth; otherwise it places character id there. x and y are stage pixels.
Place at(std::uint16_t depth, int id, double x, double y, bool move, double scale = 1.0) {
    Place p;
    p.depth = depth;
    p.characterId = move ? -1 : id;
    p.move = move;
    p.hasMatrix = true;
    p.matrix.scaleX = p.matrix.scaleY = scale;
    p.matrix.translateX = static_cast<std::int32_t>(x * kTwips);
    p.matrix.translateY = static_cast<std::int32_t>(y * kTwips);
    return p;
}

// Coloured shapes moving over a dark blue stage: a sun rising, a bar sliding, a box pulsing.
Bytes introMovie() {
    MovieBuilder movie;
    movie.version(6)
        .stage({0, kWidth * kTwips, 0, kHeight * kTwips})
        .frameRate(12)
        .background(24, 40, 96);
    movie.tag(kDefineShape, disc(1, 40, {250, 190, 40}));
    movie.tag(kDefineShape, rectangle(2, 120, 24, {60, 200, 120}));
    movie.tag(kDefineShape, rectangle(3, 60, 60, {230, 70, 90}));
    movie.tag(kDefineShape, rectangle(4, kWidth, 60, {30, 90, 60}));
    // The ground is placed once and stays: centred at y = 290 and 60 high, it covers 260 to 320.
    movie.tag(kPlaceObject2, placeObject(at(1, 4, kWidth / 2.0, kHeight - 30, false)));
    for (int f = 0; f < kFrames; ++f) {
        // Dividing by kFrames - 1 makes t run from 0 to exactly 1, so the sun goes from x = 80 to
        // 400 and its y from 220 up to about 70 and back.
        const double t = static_cast<double>(f) / (kFrames - 1);
        // Frame 0 places the three shapes; later frames only move them at the same depths.
        const bool move = f > 0;
        movie.tag(kPlaceObject2,
                  placeObject(at(2, 1, 80 + 320 * t, 220 - 150 * std::sin(M_PI * t), move)));
        movie.tag(kPlaceObject2, placeObject(at(3, 2, kWidth - 60 - 360 * t, 250, move)));
        // The scale swings around 0.7, between about 1.2 and 0.2.
        movie.tag(kPlaceObject2,
                  placeObject(at(4, 3, 380, 110, move, 0.7 + 0.5 * std::sin(2 * M_PI * t))));
        movie.showFrame();
    }
    return movie.build();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    if (!writeFile(dir + "/intro.swf", introMovie())) {
        std::fprintf(stderr, "cannot write %s/intro.swf\n", dir.c_str());
        return 1;
    }
    return 0;
}
