/*
 * Builds two sets of seed inputs: whole SWF movies, and framed bitmap bodies with no movie around
 * them. Small helpers make shapes, placements, encoded pictures, gradient stops and filters; each
 * movie function defines characters under ids, places them at depths and closes frames with
 * showFrame, in the order a player reads the tags. A character is therefore defined before the
 * main timeline places it. Ids and depths have meaning within one movie, and the functions share
 * no state, so one movie can change without touching the others. Coordinates are in twips, 20 to a
 * pixel.
 */
#include "fuzz/seeds/engine_seeds.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "render_tags.h"
#include "text_writer.h"
#include "timeline_tags.h"

namespace swf::fuzzing {

namespace {

using namespace swf::testing;

constexpr int kW = 64 * 20, kH = 48 * 20;  // the fuzzer's image, in twips

// The start the movies share, except the hostile one, which sets a stage of its own.
MovieBuilder stage() {
    MovieBuilder m;
    m.stage({0, kW, 0, kH}).background(240, 240, 240);
    return m;
}

// A rectangle whose right side bulges: the control point lies 200 twips out and the curve comes
// back to x1, so box(0, 0, 600, 400) curves from (600, 0) by way of (800, 200) to (600, 400). The
// height must be even, or the two halves fall a twip short and the outline does not close. Styles
// count from 1, and 0 means none.
ShapeDesc box(int x0, int y0, int x1, int y1, std::vector<Fill> fills, std::vector<Line> lines,
              int fill = 1, int line = 0) {
    ShapeDesc s;
    s.fills = std::move(fills);
    s.lines = std::move(lines);
    s.moveStyle(x0, y0, -1, fill, line)
        .lineBy(x1 - x0, 0)
        .curveBy(200, (y1 - y0) / 2, -200, (y1 - y0) / 2)
        .lineBy(x0 - x1, 0)
        .lineBy(0, y0 - y1);
    return s;
}

// The bounds are the whole stage, whatever the outline covers. The version must fit the tag code
// the caller writes, such as 4 with kDefineShape4.
Bytes shape(std::uint16_t id, const ShapeDesc& s, int version = 3) {
    return defineShape(id, {0, kW, 0, kH}, s, version);
}

// Version 2 goes into kPlaceObject2 and version 3 into kPlaceObject3. The matrix is switched on
// here, so callers can change its fields directly.
Place placed(std::uint16_t depth, std::uint16_t id, int version = 2) {
    Place p;
    p.version = version;
    p.depth = depth;
    p.characterId = id;
    p.hasMatrix = true;
    return p;
}

// The picture has 64 pixels, the count that the alpha planes beside the JPEGs must match. The
// half-transparent corner is painted over opaque red, so the result stays opaque. The painter is a
// temporary that ends with its statement, before the image is saved.
Bytes encoded(const char* format) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(qRgba(200, 40, 40, 255));
    QPainter(&image).fillRect(0, 0, 4, 4, QColor(20, 40, 220, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return Bytes(bytes.begin(), bytes.end());
}

// Spreads the ratios over 0 to 255: three stops get 0, 127 and 255. A single stop gets 0, which
// avoids dividing by zero. Up to 16 stops the colours stay within a byte, as 15 * 17 is 255.
std::vector<GradientStop> stops(int count) {
    std::vector<GradientStop> out;
    for (int i = 0; i < count; ++i)
        out.push_back({std::uint8_t(count > 1 ? i * 255 / (count - 1) : 0),
                       Color{std::uint8_t(i * 17), std::uint8_t(255 - i * 17), 90,
                             std::uint8_t(128 + i * 8)}});
    return out;
}

FilterDesc filter(FilterDesc::Kind kind, double blurX = 4, double blurY = 4, int passes = 1,
                  Color color = {}) {
    FilterDesc f;
    f.kind = kind;
    f.blurX = blurX;
    f.blurY = blurY;
    f.passes = passes;
    f.color = color;
    return f;
}

// The states are bits: 1 up, 2 over, 4 down, 8 hit area.
ButtonRecord buttonRecord(std::uint8_t states, std::uint16_t id, std::uint16_t depth) {
    ButtonRecord r;
    r.states = states;
    r.characterId = id;
    r.depth = depth;
    return r;
}

Bytes shapesMovie() {
    MovieBuilder m = stage();
    Line capped = Line::solid(60, {0, 0, 0, 255});
    // Among the shape tags, separate caps, a mitre limit and a filled stroke need DefineShape4,
    // hence version 4 for this shape. Its outline uses line style 1, this one.
    capped.startCap = 1;
    capped.endCap = 2;
    capped.join = 2;
    capped.miterLimit = 1.5;
    Line filled = Line::solid(100, {});
    filled.hasFill = true;
    filled.fill = Fill::gradient(0x10, {}, stops(3));
    m.tag(kDefineShape4, shape(1,
                               box(100, 100, 900, 700, {Fill::solid({10, 200, 10, 160})},
                                   {capped, Line::solid(0, {255, 0, 0, 255}), filled}, 1, 1),
                               4));
    ShapeDesc holes = box(0, 0, 1200, 900, {Fill::solid({0, 0, 200, 255})}, {});
    // The inner square runs the same way round as the outline but has its fill on the other side,
    // so the area within stays empty: a hole from (300, 300) to (600, 600).
    holes.style(1, 0, -1).moveTo(300, 300).lineBy(300, 0).lineBy(0, 300).lineBy(-300, 0).lineBy(
        0, -300);
    // New styles replace the tables, so index 1 now means the yellow fill and the 40-twip line,
    // not the blue of the first part.
    holes.newStyles({Fill::solid({255, 255, 0, 255})}, {Line::solid(40, {0, 0, 0, 128})})
        .moveStyle(700, 100, -1, 1, 1)
        .lineBy(200, 0)
        .lineBy(0, 200)
        .lineBy(-200, 0);
    m.tag(kDefineShape2, shape(2, holes, 2));
    Place p = placed(1, 2);
    m.tag(kPlaceObject2, placeObject(p));
    p = placed(2, 1);
    p.matrix.rotateSkew0 = 0.3;
    p.hasColorTransform = true;
    p.colorTransform.hasMult = p.colorTransform.hasAdd = true;
    // Multipliers are in 256ths, so 512 doubles the red, 10 becoming 20; the added -40 lowers
    // alpha.
    p.colorTransform.mult[0] = 512;
    p.colorTransform.add[3] = -40;
    m.tag(kPlaceObject2, placeObject(p));
    m.showFrame();
    m.tag(kPlaceObject2, placeObject([&] {
              Place q = placed(2, 1);
              // Depth 2 is already taken, so this changes what is there. The new matrix replaces
              // the earlier one, and the skew goes with it, since placed starts afresh.
              q.move = true;
              q.matrix.scaleX = 0.5;
              q.matrix.translateX = 300;
              return q;
          }()));
    m.showFrame();
    m.tag(kRemoveObject2, removeObject2(1));
    m.showFrame();
    return m.build();
}

// Nine shapes, one for each pair of gradient type (linear, radial, focal) and spread mode, in a
// grid of three columns: id 6 is radial with spread 2 and lands at x 800, y 300.
Bytes gradientsMovie() {
    MovieBuilder m = stage();
    Matrix g;
    // The gradient square reaches 16384 units each way from its centre, so 0.05 gives about 819
    // twips around (600, 450).
    g.scaleX = g.scaleY = 0.05;
    g.translateX = 600;
    g.translateY = 450;
    std::uint16_t id = 1;
    for (std::uint8_t type : {0x10, 0x12, 0x13}) {
        for (std::uint8_t spread = 0; spread < 3; ++spread) {
            // The focal type takes 15 stops, the most the format allows; the others take 2, 3 or 4
            // as the spread goes from 0 to 2.
            Fill f = Fill::gradient(type, g, stops(type == 0x13 ? 15 : 2 + spread));
            f.spread = spread;
            f.interpolation = spread & 1;
            f.focalPoint = -0.75;
            m.tag(kDefineShape4, shape(id, box(0, 0, kW, kH, {f}, {}), 4));
            Place p = placed(id, id);
            p.matrix.scaleX = p.matrix.scaleY = 0.3;
            p.matrix.translateX = (id - 1) % 3 * 400;
            p.matrix.translateY = (id - 1) / 3 * 300;
            m.tag(kPlaceObject2, placeObject(p));
            ++id;
        }
    }
    m.showFrame();
    return m.build();
}

Bytes bitmapsMovie() {
    MovieBuilder m = stage();
    const Bytes jpeg = encoded("JPG");
    // One JPEG split for DefineBits: quantisation and Huffman tables into JPEGTables, the
    // other segments and the scan into the image, which starts with the stray end-start pair
    // old encoders wrote.
    Bytes tables = {0xFF, 0xD8}, image = {0xFF, 0xD9, 0xFF, 0xD8};
    // Starts after the two start-of-image bytes and walks segment by segment up to the scan
    // (0xDA), whose length does not cover the picture data behind it. The test on at + 4 keeps the
    // marker and length reads inside the data.
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
        // The length is high byte first and counts its own two bytes but not the marker's two:
        // 0x0043 is 67, so the next segment begins 69 bytes on.
        const std::size_t end = at + 2 + ((std::size_t(jpeg[at + 2]) << 8) | jpeg[at + 3]);
        Bytes& part = (jpeg[at + 1] == 0xDB || jpeg[at + 1] == 0xC4) ? tables : image;
        part.insert(part.end(), jpeg.begin() + std::ptrdiff_t(at),
                    jpeg.begin() + std::ptrdiff_t(std::min(end, jpeg.size())));
        at = end;
    }
    tables.insert(tables.end(), {0xFF, 0xD9});
    // The last length may lead past the end, and an empty picture leaves at on 2, so the start is
    // held to the size.
    image.insert(image.end(), jpeg.begin() + std::ptrdiff_t(std::min(at, jpeg.size())), jpeg.end());
    m.tag(kJPEGTables, tables);
    m.tag(kDefineBits, defineBitsJpeg(1, image));
    m.tag(kDefineBitsJPEG2, defineBitsJpeg(2, jpeg));
    const Bytes halfAlpha = zlibCompress(Bytes(64, 0x80));
    m.tag(kDefineBitsJPEG3, defineBitsJpeg(3, jpeg, &halfAlpha));
    m.tag(kDefineBitsJPEG2, defineBitsJpeg(4, encoded("PNG")));
    m.tag(kDefineBitsJPEG2, defineBitsJpeg(5, encoded("BMP")));  // neither JPEG, PNG nor GIF
    const Bytes alpha = zlibCompress(Bytes(64, 0x40));
    m.tag(kDefineBitsJPEG4, defineBitsJpeg(6, jpeg, &alpha, 0.5));
    std::vector<std::uint32_t> argb;
    // Sixteen greys at alpha 0x80. A channel reaches at most 15 * 15 = 225, so none carries into
    // the next.
    for (int i = 0; i < 16; ++i) argb.push_back(0x80000000u | std::uint32_t(i * 0x0f0f0f));
    m.tag(kDefineBitsLossless, defineBitsLossless(7, 5, 4, 4, 0, losslessPixels(1, argb)));
    m.tag(kDefineBitsLossless2, defineBitsLossless(8, 5, 4, 4, 0, losslessPixels(2, argb)));
    Bytes mapped = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    // Three RGB entries come first, then rows of three indices padded to four bytes. i % 4 gives
    // 0, 1, 2 and then 3 in the padding, so no pixel points past the table.
    for (int i = 0; i < 4 * 3; ++i) mapped.push_back(std::uint8_t(i % 4));
    m.tag(kDefineBitsLossless, defineBitsLossless(9, 3, 3, 3, 3, mapped));
    Bytes fifteen;
    // 0x7c sets the five red bits, and i * 9, at most 27, fits in the five blue ones. Two pixels
    // make four bytes, so the rows need no padding.
    for (int i = 0; i < 2 * 2; ++i) fifteen.insert(fifteen.end(), {0x7c, std::uint8_t(i * 9)});
    m.tag(kDefineBitsLossless, defineBitsLossless(10, 4, 2, 2, 0, fifteen));
    for (std::uint16_t b = 1; b <= 10; ++b) {
        Matrix fm;
        fm.scaleX = fm.scaleY = 20;
        // b % 4 goes through the four bitmap fills, repeating or clipped, smoothed or not. Shape
        // ids start at 101 to stay clear of bitmap ids 1 to 10. Five go in a row, so bitmap 7
        // lands at x 250, y 450.
        const std::uint8_t type = std::uint8_t(0x40 + b % 4);
        const std::uint16_t id = std::uint16_t(100 + b);
        const int x = (b - 1) % 5 * 250, y = (b - 1) / 5 * 450;
        m.tag(kDefineShape3,
              shape(id, box(x, y, x + 240, y + 400, {Fill::bitmap(b, fm, type)}, {})));
        m.tag(kPlaceObject2, placeObject(placed(b, id)));
    }
    m.showFrame();
    return m.build();
}

Bytes morphMovie() {
    MovieBuilder m = stage();
    Matrix a, b;
    a.scaleX = a.scaleY = 0.1;
    b.scaleX = 0.5;
    b.rotateSkew0 = 0.2;
    Line thin = Line::solid(20, {0, 0, 0, 255}), wide = Line::solid(200, {255, 0, 0, 60});
    // Both outlines must have the same number of edges, as a morph pairs them in order: here a
    // line, a curve and a line. The end outline selects no styles, since a morph takes the
    // selection from the start.
    auto edges = [](ShapeDesc s, bool end) {
        if (end) {
            s.moveTo(100, 50).lineBy(900, 0).curveBy(-100, 400, 100, 400).lineBy(-900, 0);
        } else {
            s.moveStyle(0, 0, -1, 1, 1).lineBy(200, 0).curveBy(100, 100, -100, 100).lineBy(-200, 0);
        }
        return s;
    };
    ShapeDesc gradStart, gradEnd, solidStart, solidEnd;
    // Fills pair by index, and a pair of gradients shares one count of stops, so both have four.
    gradStart.fills = {Fill::gradient(0x12, a, stops(4))};
    gradEnd.fills = {Fill::gradient(0x12, b, stops(4))};
    gradStart.lines = solidStart.lines = {thin};
    gradEnd.lines = solidEnd.lines = {wide};
    solidStart.fills = {Fill::solid({0, 0, 255, 255})};
    solidEnd.fills = {Fill::solid({0, 255, 0, 0})};
    m.tag(kDefineMorphShape, defineMorphShape(1, 1, {0, 400, 0, 300}, {0, 1100, 0, 900},
                                              edges(gradStart, false), edges(gradEnd, true)));
    m.tag(kDefineMorphShape2, defineMorphShape(2, 2, {0, 400, 0, 300}, {0, 1100, 0, 900},
                                               edges(solidStart, false), edges(solidEnd, true)));
    for (int frame = 0; frame < 5; ++frame) {
        for (std::uint16_t id = 1; id <= 2; ++id) {
            Place p = placed(id, id);
            p.move = frame > 0;
            // Steps through 0, 16384, 32768, 49152 and 65535. The last product is 65536, which
            // does not fit in 16 bits, so one is taken off.
            p.ratio = frame * 16384 - (frame == 4);
            m.tag(kPlaceObject2, placeObject(p));
        }
        m.showFrame();
    }
    return m.build();
}

Bytes spritesMasksMovie() {
    MovieBuilder m = stage();
    m.tag(kDefineShape3, shape(1, box(0, 0, 600, 400, {Fill::solid({255, 0, 0, 255})}, {})));
    m.tag(kDefineShape3, shape(2, box(200, 100, 1200, 900, {Fill::solid({0, 0, 255, 200})}, {})));
    // A sprite whose own timeline moves its child, nested in another sprite with a mask.
    std::vector<std::vector<Tag>> inner;
    for (int f = 0; f < 4; ++f) inner.push_back({f == 0 ? placeTag(1, 1) : moveTag(1, f * 100, 0)});
    const Tag innerSprite = spriteTag(10, inner);
    m.tag(innerSprite.code, innerSprite.body);
    Place mask = placed(1, 2);
    // A mask clips the depths above its own up to clipDepth: here 2 and 3, the nested sprite and
    // the shape beside it.
    mask.clipDepth = 3;
    Tag maskTag{kPlaceObject2, placeObject(mask)};
    // The second frame moves the nested sprite and the third removes the shape at depth 3, so the
    // mask's range changes while it is in force.
    const Tag outer = spriteTag(11, {{maskTag, placeTag(2, 10), placeTag(3, 1, 300, 300)},
                                     {moveTag(2, 50, 50)},
                                     {removeTag(3)}});
    m.tag(outer.code, outer.body);
    // A sprite placing itself: the player must stop the recursion.
    const Tag self = spriteTag(12, {{placeTag(1, 12, 20, 20), placeTag(2, 1)}});
    m.tag(self.code, self.body);
    Place outerMask = placed(1, 1);
    // This mask reaches depth 2, so the content of sprite 11 is clipped twice, by its own mask and
    // by this one, while the sprite at depth 3 is not clipped.
    outerMask.clipDepth = 2;
    m.tag(kPlaceObject2, placeObject(outerMask));
    m.tag(kPlaceObject2, placeObject(placed(2, 11)));
    m.tag(kPlaceObject2, placeObject(placed(3, 12)));
    m.showFrame();
    m.showFrame();
    m.tag(kFrameLabel, frameLabel("end"));
    m.showFrame();
    return m.build();
}

Bytes filtersMovie() {
    MovieBuilder m = stage();
    // PlaceObject3, with its filters and blend modes, belongs to SWF 8.
    m.version(8);
    m.tag(kDefineShape3, shape(1, box(100, 100, 700, 600, {Fill::solid({255, 0, 0, 255})}, {})));
    m.tag(kDefineShape3, shape(2, box(300, 300, 1100, 900, {Fill::solid({0, 120, 255, 180})}, {})));
    FilterDesc shadow = filter(FilterDesc::DropShadow, 6, 6, 1, {0, 0, 0, 200});
    shadow.angle = 0.7;
    shadow.distance = 8;
    shadow.strength = 1.5;
    FilterDesc glow = filter(FilterDesc::Glow, 10, 3, 2, {255, 255, 0, 255});
    glow.strength = 2;
    glow.inner = true;
    FilterDesc blur = filter(FilterDesc::Blur, 16, 2, 3);
    FilterDesc matrix = filter(FilterDesc::ColorMatrix);
    // Each row is four weights and an offset. The first three rows are the same grey mix, so (200,
    // 100, 50) gives 125 in each channel, and the last row keeps alpha.
    matrix.matrix = {0.3f, 0.6f, 0.1f, 0, 0, 0.3f, 0.6f, 0.1f, 0, 0,
                     0.3f, 0.6f, 0.1f, 0, 0, 0,    0,    0,    1, 0};
    FilterDesc bevel = filter(FilterDesc::Bevel);
    std::uint16_t depth = 1;
    // Filters run in list order, so the blur in the second list softens the glow as well. Odd
    // depths take shape 2, even ones shape 1.
    for (const auto& list : std::vector<std::vector<FilterDesc>>{
             {shadow}, {glow, blur}, {matrix}, {bevel, shadow, glow}}) {
        Place p = placed(depth, depth % 2 + 1, 3);
        p.filterList = filterList(list);
        p.matrix.translateX = depth * 40;
        m.tag(kPlaceObject3, placeObject(p));
        ++depth;
    }
    // Every blend mode, over a sprite that holds layer-only modes (alpha, erase).
    Place layerChild = placed(2, 2, 3);
    // Alpha and erase change what lies beneath them in the same sprite, so shape 1 sits below at
    // depth 1.
    layerChild.blendMode = 11;
    Place eraseChild = placed(3, 1, 3);
    eraseChild.blendMode = 12;
    const Tag layered = spriteTag(3, {{placeTag(1, 1), Tag{kPlaceObject3, placeObject(layerChild)},
                                       Tag{kPlaceObject3, placeObject(eraseChild)}}});
    m.tag(layered.code, layered.body);
    // Depths 10 to 24 stay clear of the four filtered shapes. Modes divisible by 3 take the
    // layered sprite and odd modes are cached: mode 7 takes shape 2, is cached and shifts by 210
    // twips.
    for (int mode = 0; mode <= 14; ++mode) {
        Place p =
            placed(std::uint16_t(10 + mode), mode % 3 == 0 ? 3 : std::uint16_t(mode % 2 + 1), 3);
        p.blendMode = mode;
        p.cacheAsBitmap = mode & 1;
        p.matrix.translateX = mode * 30;
        m.tag(kPlaceObject3, placeObject(p));
    }
    m.showFrame();
    return m.build();
}

// How clips show their content as a movie sets it: a sprite with a nine-slice grid
// (DefineScalingGrid) stretched and squeezed, and placed by PlaceObject3 with a background
// colour and filters (a convolution, a blur).
Bytes clipViewsMovie() {
    MovieBuilder m = stage();
    m.version(8);
    m.tag(kDefineShape3, shape(1, box(0, 0, 800, 800, {Fill::solid({255, 0, 0, 255})}, {})));
    m.tag(kDefineShape3, shape(2, box(200, 200, 600, 600, {Fill::solid({0, 0, 255, 255})}, {})));
    const Tag sprite = spriteTag(3, {{placeTag(1, 1), placeTag(2, 2)}});
    m.tag(sprite.code, sprite.body);
    // The tag holds the sprite's id and the centre rectangle of the grid, which leaves borders of
    // 200 twips at the left and top.
    BitWriter grid;
    grid.u16(3);
    writeRect(grid, {200, 600, 200, 600});
    m.tag(kDefineScalingGrid, grid.data());
    FilterDesc convolution = filter(FilterDesc::Convolution);
    convolution.columns = convolution.rows = 5;
    std::uint16_t depth = 1;
    // Borders keep their size while the centre stretches. At 0.2 the sprite's 900 twips or so
    // shrink to about 180, less than its two side borders, so no width is left for the centre.
    for (const auto& [sx, sy] : std::vector<std::pair<double, double>>{{3, 0.5}, {0.2, 2}}) {
        Place p = placed(depth, 3, 3);
        p.matrix.scaleX = sx;
        p.matrix.scaleY = sy;
        p.matrix.translateX = depth * 900;
        p.opaqueBackground = 0x33669980;
        p.filterList = filterList({convolution, filter(FilterDesc::Blur, 3, 3, 2)});
        m.tag(kPlaceObject3, placeObject(p));
        ++depth;
    }
    m.showFrame();
    return m.build();
}

// Glyphs, codes and advances match by position and must be equally long, with the codes ascending.
// The kerning pair sets an i after an H 100 units closer: 1000 - 100 = 900.
FontSpec squareFont(std::uint16_t id) {
    FontSpec f;
    f.id = id;
    f.name = "Squares";
    f.glyphs = {squareGlyph(0, -800, 800), squareGlyph(100, -600, 400)};
    f.codes = {u'H', u'i'};
    f.layout = true;
    f.ascent = 800;
    f.descent = 200;
    f.leading = 40;
    f.advances = {1000, 600};
    f.kerning = {{u'H', u'i', -100}};
    return f;
}

Bytes textMovie() {
    MovieBuilder m = stage();
    m.tag(kDefineFont2, defineFont2Body(squareFont(1)));
    m.tag(kDefineFont3, defineFont2Body(squareFont(2), 3));
    // DefineFont holds outlines without characters; DefineFontInfo, sent after it for the same id,
    // gives them their codes.
    FontSpec old = squareFont(3);
    m.tag(kDefineFont, defineFontBody(old));
    m.tag(kDefineFontInfo, defineFontInfoBody(old));
    TextRecordSpec r;
    r.fontId = 1;
    r.height = 240;
    r.color = Color{0, 0, 0, 255};
    r.x = 20;
    r.y = 300;
    // Pairs of glyph index and advance: H, i, H. The fonts list their glyphs in the same order, so
    // the copies below can change fontId and keep the indices.
    r.glyphs = {{0, 300}, {1, 200}, {0, 300}};
    TextRecordSpec r2 = r;
    r2.fontId = 3;
    r2.y = 600;
    TextRecordSpec r3 = r;
    r3.fontId = 2;
    r3.color = Color{200, 0, 0, 128};
    r3.y = 900;
    m.tag(kDefineText, defineTextBody(10, {0, kW, 0, kH}, {}, {r, r2}));
    m.tag(kDefineText2, defineTextBody(11, {0, kW, 0, kH}, {}, {r3}, 2));
    EditTextSpec field;
    field.id = 20;
    field.bounds = {0, kW, 0, kH / 2};
    field.fontId = 1;
    field.useOutlines = true;
    field.wordWrap = field.multiline = field.border = true;
    field.color = Color{0, 0, 128, 255};
    field.align = 2;
    field.leftMargin = 40;
    field.indent = 20;
    field.leading = 10;
    field.text = "Hi HiHi H iiii HHHH Hi";
    m.tag(kDefineEditText, defineEditTextBody(field));
    EditTextSpec html = field;
    html.id = 21;
    // Without a font id the field depends on the fonts its markup names. The copy keeps the first
    // field's box, margins and wrapping.
    html.fontId.reset();
    html.useOutlines = false;
    html.html = true;
    html.align = 3;
    html.text =
        "<p align=\"right\"><b>Bold</b> <i>it</i> <u>und</u><br><font face=\"_serif\" size=\"20\" "
        "color=\"#ff0000\">red &amp; big</font></p><p>second <font size=\"-2\">small</font></p>";
    m.tag(kDefineEditText, defineEditTextBody(html));
    std::uint16_t depth = 1;
    for (std::uint16_t id : {10, 11, 20, 21}) {
        Place p = placed(depth++, id);
        p.matrix.translateY = id == 21 ? kH / 2 : 0;
        m.tag(kPlaceObject2, placeObject(p));
    }
    m.showFrame();
    return m.build();
}

Bytes buttonsMovie() {
    MovieBuilder m = stage();
    m.tag(kDefineShape3, shape(1, box(0, 0, 400, 300, {Fill::solid({0, 160, 0, 255})}, {})));
    m.tag(kDefineShape3, shape(2, box(0, 0, 400, 300, {Fill::solid({160, 0, 0, 255})}, {})));
    ButtonRecord up = buttonRecord(1, 1, 1), over = buttonRecord(2, 2, 1),
                 hit = buttonRecord(8, 1, 2);
    m.tag(kDefineButton, defineButton(3, {up, over, hit}, {}));
    // Filters, a blend mode and a colour transform are part of a DefineButton2 record, so this
    // altered up state goes into button 4, while button 3 keeps the plain one.
    ButtonRecord filtered = up;
    filtered.filterList = filterList({filter(FilterDesc::Blur)});
    filtered.blendMode = 3;
    filtered.colorTransform.hasAdd = true;
    filtered.colorTransform.add[2] = 100;
    m.tag(kDefineButton2, defineButton2(4, false, {filtered, over, hit}, {}));
    // A button made of buttons: its up state shows button 4, and button 3 at half size moved by
    // (400, 300). The main timeline does not place button 4 itself.
    const Tag nested = buttonTag(5, {{1, 4, 1, {}}, {1, 3, 2, {0.5, 0.5, 0, 0, 400, 300}}});
    m.tag(nested.code, nested.body);
    m.tag(kPlaceObject2, placeObject(placed(1, 3)));
    Place p = placed(2, 5);
    p.matrix.translateX = 600;
    m.tag(kPlaceObject2, placeObject(p));
    m.showFrame();
    return m.build();
}

// Values a hostile movie may carry; each must draw in bounded time and memory.
Bytes hostileMovie() {
    MovieBuilder m;
    // These are the largest values of a 31-bit signed field, the widest that the rectangle's
    // five-bit width can ask for. The stage is then 2147483646 twips wide, one below the limit of
    // a 32-bit int.
    m.stage({-0x3fffffff, 0x3fffffff, -0x3fffffff, 0x3fffffff});
    // A gradient with no stops, and an outline of the greatest width that 16 bits hold.
    m.tag(kDefineShape4, shape(1,
                               box(0, 0, 1000, 800, {Fill::gradient(0x12, {}, {})},
                                   {Line::solid(65535, {0, 0, 0, 255})}, 1, 1),
                               4));
    Place huge = placed(1, 1, 3);
    huge.matrix.scaleX = huge.matrix.scaleY = 32767;
    // The clip reaches depth 65535, so the blurred shape and the text field above are both drawn
    // through this scaled shape.
    huge.clipDepth = 65535;
    m.tag(kPlaceObject3, placeObject(huge));
    Place blurred = placed(2, 1, 3);
    // 31 is the most passes that five bits can give, and 200 such filters ask for 6200 passes over
    // one clip.
    FilterDesc blur = filter(FilterDesc::Blur, 255, 255, 31);
    blurred.filterList = filterList(std::vector<FilterDesc>(200, blur));
    blurred.matrix.scaleX = 1000;
    m.tag(kPlaceObject3, placeObject(blurred));
    EditTextSpec field;
    field.id = 3;
    field.bounds = {0, 0x3fffffff, 0, 0x3fffffff};
    field.fontHeight = 65535;
    field.wordWrap = field.multiline = true;
    field.text = std::string(20000, 'W');
    m.tag(kDefineEditText, defineEditTextBody(field));
    m.tag(kPlaceObject2, placeObject(placed(3, 3)));
    m.showFrame();
    return m.build();
}

}  // namespace

std::vector<NamedInput> engineSeedMovies() {
    return {{"shapes", shapesMovie()},
            {"gradients", gradientsMovie()},
            {"bitmaps", bitmapsMovie()},
            {"morphs", morphMovie()},
            {"sprites-masks", spritesMasksMovie()},
            {"filters-blends", filtersMovie()},
            {"clip-views", clipViewsMovie()},
            {"text", textMovie()},
            {"buttons", buttonsMovie()},
            {"hostile", hostileMovie()}};
}

std::vector<NamedInput> bitmapSeedInputs() {
    // [kind][lossless format][width: 2][height: 2][table size][first length: 2][first][second]
    auto framed = [](std::uint8_t kind, std::uint8_t format, std::uint16_t w, std::uint16_t h,
                     std::uint8_t table, const Bytes& first, const Bytes& second) {
        // Numbers go low byte first. The first block has a 16-bit length, so it must stay below
        // 65536 bytes; the second runs to the end of the input and needs none.
        Bytes out = {kind,
                     format,
                     std::uint8_t(w),
                     std::uint8_t(w >> 8),
                     std::uint8_t(h),
                     std::uint8_t(h >> 8),
                     table,
                     std::uint8_t(first.size()),
                     std::uint8_t(first.size() >> 8)};
        out.insert(out.end(), first.begin(), first.end());
        out.insert(out.end(), second.begin(), second.end());
        return out;
    };
    const Bytes jpeg = encoded("JPG");
    Bytes mapped = {255, 0, 0, 0, 255, 0};
    // Rows of three indices are padded to four bytes. The table has two entries and i % 3 reaches
    // 2, so some pixels point past it.
    for (int i = 0; i < 4 * 2; ++i) mapped.push_back(std::uint8_t(i % 3));
    Bytes argb;
    // Colours in this format are premultiplied by alpha. Green passes the alpha of 128 from i = 7
    // on (140, then 160), which a real premultiplied pixel cannot have.
    for (int i = 0; i < 9; ++i) argb.insert(argb.end(), {0x80, 0x40, std::uint8_t(i * 20), 0x10});
    // The JPEG and PNG entries leave width and height at 0, as such pictures carry their own size.
    // In the first entry the table block is an empty start-end pair, and the picture brings its
    // own tables.
    return {
        {"jpeg-tables", framed(0, 0, 0, 0, 0, {0xFF, 0xD8, 0xFF, 0xD9}, jpeg)},
        {"jpeg2", framed(1, 0, 0, 0, 0, jpeg, {})},
        {"jpeg3-alpha", framed(2, 0, 0, 0, 0, jpeg, zlibCompress(Bytes(64, 0x90)))},
        {"png", framed(1, 0, 0, 0, 0, encoded("PNG"), {})},
        {"lossless-mapped", framed(4, 3, 3, 2, 1, zlibCompress(mapped), {})},
        {"lossless2-argb", framed(5, 5, 3, 3, 0, zlibCompress(argb), {})},
        {"lossless-15bit", framed(4, 4, 2, 2, 0, zlibCompress(Bytes(8, 0x3c)), {})},
    };
}

}  // namespace swf::fuzzing
