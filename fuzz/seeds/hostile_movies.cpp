/*
 * Assembles SWF movies in memory that are cheap to store but costly to play. A builder starts from
 * stage(), writes character definitions first and the placements that name their ids after them,
 * then closes with a ShowFrame and build(); the frame flood instead appends its tags as raw bytes.
 * Small helpers supply shapes, placements and filters with defaults that the builders then adjust.
 * Character ids and depths are 16-bit, so the loops that number them must stay in that range.
 * hostileSeedMovies() calls the builders with modest sizes and returns the named results.
 */
#include "fuzz/seeds/hostile_movies.h"

#include <algorithm>

#include "render_tags.h"
#include "timeline_tags.h"

namespace swf::fuzzing {

namespace {

using namespace swf::testing;

constexpr int kW = 320 * 20, kH = 240 * 20;  // the stage, in twips
constexpr std::int32_t kFar = 0x3fffffff;    // about the largest coordinate a record holds

// Version 8 is the default because filters and blend modes first appear in that SWF version.
MovieBuilder stage(int version = 8) {
    MovieBuilder m;
    m.version(version).stage({0, kW, 0, kH}).compression(Compression::Zlib);
    m.background(250, 250, 250);
    return m;
}

// The four relative edges sum to zero, so the outline closes where it began. Fill style 1 is the
// single entry in the list.
ShapeDesc rect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Fill fill) {
    ShapeDesc s;
    s.fills = {std::move(fill)};
    s.moveStyle(x0, y0, -1, 1, -1)
        .lineBy(x1 - x0, 0)
        .lineBy(0, y1 - y0)
        .lineBy(x0 - x1, 0)
        .lineBy(0, y0 - y1);
    return s;
}

// Encoded as shape version 3, which carries alpha, so the result has to go out under
// kDefineShape3.
Bytes stageShape(std::uint16_t id, Color c) {
    return defineShape(id, {0, kW, 0, kH}, rect(0, 0, kW, kH, Fill::solid(c)), 3);
}

// The version has to agree with the tag the caller writes: 2 for kPlaceObject2, 3 for
// kPlaceObject3. Filters and blend modes exist only in the latter.
Place placed(std::uint16_t depth, std::uint16_t id, int version = 2) {
    Place p;
    p.version = version;
    p.depth = depth;
    p.characterId = id;
    return p;
}

FilterDesc filterOf(FilterDesc::Kind kind, double blur = 4, int passes = 1) {
    FilterDesc f;
    f.kind = kind;
    f.blurX = f.blurY = blur;
    f.passes = passes;
    return f;
}

}  // namespace

Bytes frameFloodMovie(int showFrames, int declaredFrames, std::int64_t declaredLength) {
    MovieBuilder m = stage();
    m.frameCount(declaredFrames);
    // A negative length leaves the builder's own length in the header.
    if (declaredLength >= 0) m.declaredLength(declaredLength);
    // ShowFrame tags written whole: short headers of code 1 and no body, two bytes each.
    Bytes frames(2 * std::size_t(std::max(showFrames, 0)));
    // A short tag header is a little-endian word, code << 6 | length. Code 1 gives 0x0040, so the
    // low byte is 0x40 and the high byte keeps its initial zero.
    for (std::size_t i = 0; i < frames.size(); i += 2)
        frames[i] = static_cast<std::uint8_t>(kShowFrame << 6);
    m.raw(frames);
    return m.build();
}

Bytes edgeFloodMovie(int edges, bool curves, int shapes) {
    MovieBuilder m = stage();
    ShapeDesc s;
    s.fills = {Fill::solid({30, 90, 200, 255})};
    s.lines = {Line::solid(20, {0, 0, 0, 255})};
    s.moveStyle(20, 20, -1, 1, 1);
    // A staircase of one-twip steps: the smallest records there are.
    for (int i = 0; i < edges; ++i) {
        // One curve record advances a twip on both axes, where straight edges need two records:
        // 8000 curves travel 8000 twips each way, 20000 lines travel 10000.
        if (curves)
            s.curveBy(1, 0, 0, 1);
        else if (i % 2)
            s.lineBy(0, 1);
        else
            s.lineBy(1, 0);
    }
    const Bytes shape = defineShape(1, {0, kW, 0, kH}, s, 3);
    // Ids start at 1, so the cap makes 65535 the last one and the 16-bit id never wraps.
    for (int i = 0; i < shapes && i < 65535; ++i) {
        const auto id = std::uint16_t(1 + i);
        Bytes numbered = shape;  // the same records under the next id
        // The body opens with the character id, low byte first: id 300 becomes 0x2c, 0x01.
        // Patching these two bytes avoids encoding the edges again for each shape.
        numbered[0] = std::uint8_t(id);
        numbered[1] = std::uint8_t(id >> 8);
        m.tag(kDefineShape3, numbered);
        // Using the id as the depth too keeps the placements from competing for one depth.
        m.tag(kPlaceObject2, placeObject(placed(id, id)));
    }
    m.showFrame();
    return m.build();
}

Bytes overflowingLayersMovie() {
    MovieBuilder m = stage();
    // Edges cover the stage (an edge moves at most 2^17 twips); the bounds claim the range.
    m.tag(kDefineShape3, defineShape(1, {-kFar, kFar, -kFar, kFar},
                                     rect(0, 0, kW, kH, Fill::solid({200, 0, 0, 255})), 3));
    // Here the geometry itself sits at the end of the range: a 40-twip square whose far corner is
    // (kFar, kFar), reached by the initial move rather than by an edge.
    m.tag(kDefineShape3,
          defineShape(2, {kFar - 40, kFar, kFar - 40, kFar},
                      rect(kFar - 40, kFar - 40, kFar, kFar, Fill::solid({0, 200, 0, 255})), 3));
    std::uint16_t depth = 1;
    const std::vector<Matrix> matrices = {{},
                                          {16000, 16000, 0, 0, 0, 0},
                                          {-16000, 16000, 0, 0, kFar, -kFar},
                                          {1, 1, 16000, -16000, -kFar, kFar},
                                          {0.0001, 0.0001, 0, 0, kFar, kFar}};
    // Five matrices, two shapes and two placements each fill depths 1 to 20. A scale of 16000
    // takes kFar to about 1.7e13, far beyond 32 bits, so bounds arithmetic has to cope before any
    // layer is allocated.
    for (const Matrix& matrix : matrices) {
        for (std::uint16_t id : {1, 2}) {
            Place blurred = placed(depth++, id, 3);
            blurred.hasMatrix = true;
            blurred.matrix = matrix;
            blurred.filterList = filterList({filterOf(FilterDesc::Blur, 255, 3)});
            m.tag(kPlaceObject3, placeObject(blurred));
            Place blended = placed(depth++, id, 3);
            blended.hasMatrix = true;
            blended.matrix = matrix;
            blended.blendMode = 5;  // multiply
            m.tag(kPlaceObject3, placeObject(blended));
        }
    }
    // The same inside a sprite, so that the layer's bounds come from its children.
    const Tag sprite = spriteTag(3, {{Tag{kPlaceObject3, [&] {
                                              Place p = placed(1, 1, 3);
                                              p.hasMatrix = true;
                                              p.matrix = matrices[1];
                                              return placeObject(p);
                                          }()}}});
    m.tag(sprite.code, sprite.body);
    // The outer matrix multiplies the one inside the sprite: -16000 times 16000 gives a horizontal
    // scale of -256000000, on top of the far translation.
    Place outer = placed(depth++, 3, 3);
    outer.hasMatrix = true;
    outer.matrix = matrices[2];
    outer.filterList = filterList({filterOf(FilterDesc::Glow, 64, 2)});
    outer.blendMode = 3;
    m.tag(kPlaceObject3, placeObject(outer));
    m.showFrame();
    return m.build();
}

Bytes maskedCrowdMovie(int masks, int objects) {
    MovieBuilder m = stage();
    // A mask with a hole in each corner, so that the clip is not a plain rectangle.
    ShapeDesc holes = rect(0, 0, kW, kH, Fill::solid({0, 0, 0, 255}));
    for (int c = 0; c < 4; ++c) {
        // The low bit of c picks the column and the high bit the row: x is 200 or 5800, y is 200
        // or 4200, which leaves 200 twips between each 400-twip square and the nearest stage
        // edges.
        const int x = c % 2 ? kW - 600 : 200, y = c / 2 ? kH - 600 : 200;
        holes.moveTo(x, y).lineBy(400, 0).lineBy(0, 400).lineBy(-400, 0).lineBy(0, -400);
    }
    m.tag(kDefineShape3, defineShape(1, {0, kW, 0, kH}, holes, 3));
    m.tag(kDefineShape3, stageShape(2, {200, 30, 30, 128}));
    m.tag(kDefineShape3, stageShape(3, {30, 30, 200, 128}));
    std::uint16_t depth = 1;
    for (int i = 0; i < masks; ++i) {
        Place mask = placed(depth++, 1);
        // Clipping up to the top depth makes the masks nest: all later masks and objects lie
        // inside this one's range.
        mask.clipDepth = 65535;
        mask.hasMatrix = true;
        // A shift of one twip per mask gives each its own matrix, so the clips are not exact
        // repeats.
        mask.matrix.translateX = i;
        m.tag(kPlaceObject2, placeObject(mask));
    }
    // Objects continue above the masks; with 64 masks they begin at depth 65. The depth test stops
    // the 16-bit counter before it wraps. Both shapes have alpha 128, so an upper object does not
    // hide those below.
    for (int i = 0; i < objects && depth < 65535; ++i)
        m.tag(kPlaceObject2, placeObject(placed(depth++, std::uint16_t(2 + i % 2))));
    m.showFrame();
    return m.build();
}

Bytes convolutionCrowdMovie(int objects) {
    MovieBuilder m = stage();
    m.tag(kDefineShape3, stageShape(1, {10, 120, 10, 255}));
    FilterDesc kernel = filterOf(FilterDesc::Convolution);
    // These dimensions describe 255 x 255 = 65025 weights, against 225 for the 15 x 15 kernel. At
    // 320 x 240 pixels, the smaller one alone means about 17 million products per channel and
    // pass.
    kernel.columns = kernel.rows = 255;
    FilterDesc largest = filterOf(FilterDesc::Convolution);
    largest.columns = largest.rows = 15;
    for (int i = 0; i < objects; ++i) {
        Place p = placed(std::uint16_t(1 + i), 1, 3);
        // Odd objects pair the 255-wide kernel with the 15-wide one; even objects run the 15-wide
        // one twice.
        p.filterList = filterList({i % 2 ? kernel : largest, largest});
        m.tag(kPlaceObject3, placeObject(p));
    }
    m.showFrame();
    return m.build();
}

Bytes tintedCrowdMovie(int side, int objects) {
    MovieBuilder m = stage();
    std::vector<std::uint32_t> pixels(std::size_t(side) * std::size_t(side));
    // The squares line up when side is a multiple of 16, since i / 8 then grows by an even amount
    // per row and the parity depends on column and row blocks alone.
    for (std::size_t i = 0; i < pixels.size(); ++i)  // 8-pixel squares, which compress well
        pixels[i] = (i / 8 + i / std::size_t(side) / 8) % 2 ? 0xffc08020u : 0xff2040e0u;
    m.tag(kDefineBitsLossless2, defineBitsLossless(1, 5, std::uint16_t(side), std::uint16_t(side),
                                                   0, losslessPixels(2, pixels)));
    Matrix toStage;
    // The fill matrix maps bitmap pixels to twips. For side 256 the scales are 25 and 18.75, so
    // one copy of the bitmap spans the stage.
    toStage.scaleX = double(kW) / side;
    toStage.scaleY = double(kH) / side;
    m.tag(kDefineShape3,
          defineShape(2, {0, kW, 0, kH}, rect(0, 0, kW, kH, Fill::bitmap(1, toStage, 0x40)), 3));
    m.tag(kDefineShape3, stageShape(3, {0, 0, 0, 255}));
    Place mask = placed(1, 3);
    mask.clipDepth = 65535;
    m.tag(kPlaceObject2, placeObject(mask));
    // The cap keeps the highest depth at 65001, within 16 bits; depth 1 belongs to the mask.
    for (int i = 0; i < objects && i < 65000; ++i) {
        Place p = placed(std::uint16_t(2 + i), 2);
        p.hasColorTransform = true;
        p.colorTransform.hasMult = p.colorTransform.hasAdd = true;
        // Multipliers are 8.8 fixed point, so red runs from 0.5 to just under 1.5 and alpha is
        // 1/8. The periods 256 and 200 coincide after 6400 objects, so no earlier pair shares a
        // transform and a tinted copy cannot be reused.
        p.colorTransform.mult[0] = std::int16_t(128 + i % 256);
        p.colorTransform.add[2] = std::int16_t(i % 200);
        p.colorTransform.mult[3] = 32;
        m.tag(kPlaceObject2, placeObject(p));
    }
    m.showFrame();
    return m.build();
}

Bytes deepNestingMovie(int depth) {
    MovieBuilder m = stage();
    m.tag(kDefineShape3, stageShape(1, {90, 90, 200, 255}));
    // Built from the inside out: sprite 2 places shape 1, sprite 3 places sprite 2, and so on, so
    // a definition precedes its use.
    for (int i = 0; i < depth; ++i) {
        const std::uint16_t id = std::uint16_t(2 + i);
        Place child = placed(65535, std::uint16_t(id - 1), 3);
        child.hasMatrix = true;
        // Scales of 2 and 0.5 alternate, so their running product stays at 2 or 1 and the content
        // neither vanishes nor explodes with depth.
        child.matrix.scaleX = child.matrix.scaleY = i % 2 ? 0.5 : 2;
        // The offsets do not cancel: six levels move the shape's origin by a net 1.5 * kFar / 4,
        // which passes the 32-bit range well before 80 levels.
        child.matrix.translateX = i % 3 ? kFar / 4 : -kFar / 4;
        child.filterList = filterList({filterOf(FilterDesc::Blur, 8)});
        // Cycles through modes 2 to 13.
        child.blendMode = 2 + i % 12;
        const Tag sprite = spriteTag(id, {{Tag{kPlaceObject3, placeObject(child)}}});
        m.tag(sprite.code, sprite.body);
    }
    // The outermost sprite has id 1 + depth; with depth 0 that is the plain shape.
    m.tag(kPlaceObject2, placeObject(placed(1, std::uint16_t(1 + depth))));
    m.showFrame();
    return m.build();
}

// Names carry no prefix or extension, which the caller adds. Even the 20000-frame flood is just
// 40000 bytes of tags before compression.
std::vector<NamedInput> hostileSeedMovies() {
    return {
        {"frame-flood", frameFloodMovie(20000, 3)},
        {"frame-flood-declared", frameFloodMovie(5000, 65535, 0x7fffffff)},
        {"edge-flood", edgeFloodMovie(20000, false)},
        {"curve-flood", edgeFloodMovie(8000, true)},
        {"overflowing-layers", overflowingLayersMovie()},
        {"masked-crowd", maskedCrowdMovie(64, 2000)},
        {"convolution-crowd", convolutionCrowdMovie(8)},
        {"tinted-crowd", tintedCrowdMovie(256, 200)},
        {"deep-nesting", deepNestingMovie(80)},
    };
}

}  // namespace swf::fuzzing
