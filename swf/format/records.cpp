/*
 * Decodes the nested records of SWF tags: shapes and their styles, morph styles, filters, sound
 * settings, clip actions and button records. The functions share the caller's Reader, and each
 * starts where the one before it stopped, so the order of the reads is the file layout and must
 * not change. Where a count is stored, memory is charged to the budget before the items are built.
 * Small enumerations that are out of range fall back to a default, but an unknown fill or filter
 * type fails, since its length, and so the start of the next item, cannot be known.
 */
#include "swf/format/records.h"

#include <algorithm>

namespace swf::records {
namespace {

// Coordinates add up deltas; damaged files may overflow, which must wrap, not be undefined.
std::int32_t wrapAdd(std::int32_t a, std::int32_t b) {
    // Unsigned addition wraps: 0x7FFFFFFF plus 1 becomes the lowest negative value.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::size_t styleCount(Reader& r, int shapeVersion) {
    std::size_t n = r.u8();
    // From version 2 on, 0xFF announces a 16-bit count. In version 1 it is simply a count of 255.
    if (n == 0xFF && shapeVersion >= 2) n = r.u16();
    return n;
}

CapStyle capStyle(std::uint32_t v) {
    // The field has 2 bits, so the one value without a style is 3, and it reads as Round.
    return v <= 2 ? static_cast<CapStyle>(v) : CapStyle::Round;
}
JoinStyle joinStyle(std::uint32_t v) {
    return v <= 2 ? static_cast<JoinStyle>(v) : JoinStyle::Round;
}

void readGradientHeader(Reader& r, Gradient& g, std::size_t& count) {
    // One byte holds it all: 0x43 is spread 1, interpolation 0 and 3 stops. The count, at most 15,
    // is handed back so that the caller can charge for the stops before building them.
    r.align();
    std::uint32_t spread = r.ub(2);
    std::uint32_t interpolation = r.ub(2);
    count = r.ub(4);
    g.spread = spread <= 2 ? static_cast<SpreadMode>(spread) : SpreadMode::Pad;
    g.interpolation = interpolation == 1 ? InterpolationMode::Linear : InterpolationMode::Normal;
}

// The flag bits shared by LINESTYLE2 and MORPHLINESTYLE2; returns whether a fill follows.
bool lineStyle2Flags(Reader& r, LineStyle& s) {
    // The flags fill exactly 16 bits, so whatever follows starts on a whole byte. The unused 5
    // bits must still be read to keep the later ones in place.
    s.startCap = capStyle(r.ub(2));
    s.join = joinStyle(r.ub(2));
    bool hasFill = r.flag();
    s.noHScale = r.flag();
    s.noVScale = r.flag();
    s.pixelHinting = r.flag();
    r.ub(5);
    s.noClose = r.flag();
    s.endCap = capStyle(r.ub(2));
    // Present for miter joins alone, as 8.8 fixed point: 0x0300 is 3.0. An out-of-range join has
    // already become Round, so no limit is read for it.
    if (s.join == JoinStyle::Miter) s.miterLimit = r.u16() / 256.0;
    return hasFill;
}

void shapeRecords(Reader& r, Shape& s, int shapeVersion, bool allowNewStyles) {
    int fillBits = static_cast<int>(r.ub(4));
    int lineBits = static_cast<int>(r.ub(4));
    // The pen position. Edges are stored as deltas from it, but the records built here hold
    // absolute coordinates.
    std::int32_t x = 0, y = 0;
    // Typical edges take about 16 bits; reserving for that avoids most regrowth, within what
    // the memory budget still allows.
    s.records.reserve(
        s.records.size() +
        std::min({r.bitsRemaining() / 16, r.budgetLeft() / sizeof(ShapeRecord), kMaxShapeRecords}));
    // Records are charged, and room made for them, in batches: the smallest is 6 bits but
    // takes sizeof(ShapeRecord). A batch is never more than the bits left can hold, so that a
    // small shape is charged for a few records, not a thousand. Each record is written in its
    // place, and the records past the last one read are dropped at the end.
    constexpr std::size_t kBatch = 1024;
    std::size_t count = s.records.size();
    // Equal to count, so that the first record goes through the charging step below.
    std::size_t batchEnd = count;
    ShapeRecord* out = s.records.data();
    // The records are read through a cursor in locals; the Reader has the position back
    // whenever it is used itself (charging, style tables, failing) and at the end. A read
    // past the end throws and abandons the tag, the Reader with it.
    BitCursor c = r.takeBits();
    // The smallest record is 6 bits; some writers drop the end record at the end of the data.
    while (c.bitsRemaining() >= 6) {
        if (count == batchEnd) {
            r.giveBack(c);
            if (count >= kMaxShapeRecords)
                r.fail("more than " + std::to_string(kMaxShapeRecords) + " shape records");
            // At least 1, as the loop condition guarantees 6 bits and the check above leaves room
            // under the maximum. With 100 bits left the batch is 16 records.
            std::size_t batch = std::min({kBatch, r.bitsRemaining() / 6, kMaxShapeRecords - count});
            r.charge(batch * sizeof(ShapeRecord));
            batchEnd = count + batch;
            // resize() value-initialises the new records, which is why the code below sets just
            // the fields that it reads. It may also move the array, so the pointer has to be
            // fetched again.
            s.records.resize(batchEnd);
            out = s.records.data();
        }
        ShapeRecord& rec = out[count++];
        c.topUp();
        // Both record kinds start with 6 bits: a type bit, then 5 style flags, or the straight
        // flag and the 4-bit coordinate size.
        std::uint32_t head = c.ub(6);
        // A clear top bit means a style change, whose low 5 bits say which parts follow, in the
        // order tested here. 0x05 is a move followed by a second fill index.
        if ((head & 0x20) == 0) {
            std::uint32_t f = head & 0x1F;
            if (f == 0) {
                --count;  // the end record is not kept
                break;
            }
            rec.type = ShapeRecord::Type::StyleChange;
            if (f & 1) {
                int bits = static_cast<int>(c.ub(5));
                // A move is measured from the shape's origin, not from the pen, so it replaces the
                // position instead of adding to it.
                x = c.sb(bits);
                y = c.sb(bits);
                rec.flags |= ShapeRecord::kMoveTo;
            }
            if (f & 2) {
                rec.fill0 = static_cast<std::uint16_t>(c.ub(fillBits));
                rec.flags |= ShapeRecord::kFill0;
            }
            if (f & 4) {
                rec.fill1 = static_cast<std::uint16_t>(c.ub(fillBits));
                rec.flags |= ShapeRecord::kFill1;
            }
            if (f & 8) {
                rec.line = static_cast<std::uint16_t>(c.ub(lineBits));
                rec.flags |= ShapeRecord::kLine;
            }
            if (f & 16) {
                // The style tables are read through the Reader, so it needs the cursor's position
                // first.
                r.giveBack(c);
                if (!allowNewStyles) r.fail("new styles inside a shape without style tables");
                // The table's index is kept in 16 bits, so the number of tables has to stay within
                // that range.
                if (s.styles.size() >= 0xFFFF) r.fail("too many style tables");
                r.charge(sizeof(StyleTable));
                StyleTable t;
                t.fills = fillStyles(r, shapeVersion);
                t.lines = lineStyles(r, shapeVersion);
                // The new widths apply to the records that follow; the indices in this record were
                // read above with the old ones.
                fillBits = static_cast<int>(r.ub(4));
                lineBits = static_cast<int>(r.ub(4));
                // Taken before the push, so it is the index the new table is about to get. With
                // the shape's own table at 0, the first one added here is 1.
                rec.styleTable = static_cast<std::uint16_t>(s.styles.size());
                rec.flags |= ShapeRecord::kNewStyles;
                s.styles.push_back(std::move(t));
                // The old cursor still points before the tables, so a fresh one has to be taken.
                c = r.takeBits();
            }
            // Set even without a move, so that each style change carries the pen position.
            rec.x = x;
            rec.y = y;
        } else if (head & 0x10) {
            // The stored size is 2 less than the real one, giving 2 to 17 bits per coordinate.
            int bits = static_cast<int>(head & 0x0F) + 2;
            std::int32_t dx = 0, dy = 0;
            // A set first flag means both deltas are stored. Otherwise a second flag tells a
            // vertical line from a horizontal one, and the missing delta stays 0.
            if (c.flag()) {
                dx = c.sb(bits);
                dy = c.sb(bits);
            } else if (c.flag()) {
                dy = c.sb(bits);
            } else {
                dx = c.sb(bits);
            }
            x = wrapAdd(x, dx);
            y = wrapAdd(y, dy);
            rec.type = ShapeRecord::Type::Line;
            rec.x = x;
            rec.y = y;
        } else {
            int bits = static_cast<int>(head & 0x0F) + 2;
            std::int32_t cdx = c.sb(bits), cdy = c.sb(bits);
            std::int32_t adx = c.sb(bits), ady = c.sb(bits);
            rec.type = ShapeRecord::Type::Curve;
            // The control point is relative to the pen, and the anchor to the control point. From
            // pen (100, 100), deltas (50, 0) and (0, 50) give control (150, 100) and anchor (150,
            // 150), which becomes the new pen.
            rec.x = wrapAdd(x, cdx);
            rec.y = wrapAdd(y, cdy);
            x = wrapAdd(rec.x, adx);
            y = wrapAdd(rec.y, ady);
            rec.anchorX = x;
            rec.anchorY = y;
        }
    }
    // The callers align the Reader next, so it must have the final position again.
    r.giveBack(c);
    s.records.resize(count);
}

}  // namespace

BlendMode blendMode(std::uint8_t v) {
    // Zero and values above 14 are treated as Normal instead of failing: the field is one byte
    // whatever it holds, so reading can go on.
    return v >= 1 && v <= 14 ? static_cast<BlendMode>(v) : BlendMode::Normal;
}

Gradient gradient(Reader& r, int shapeVersion, bool focal) {
    Gradient g;
    std::size_t count;
    readGradientHeader(r, g, count);
    r.charge(count * sizeof(GradientStop));
    g.stops.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        GradientStop stop;
        stop.ratio = r.u8();
        // Colours carry alpha from shape version 3 on. Reading the wrong size would shift
        // everything after it.
        stop.color = shapeVersion >= 3 ? r.rgba() : r.rgb();
        g.stops.push_back(stop);
    }
    // The focal point comes after the stops and exists just for the focal type. It is 8.8 fixed
    // point, so 0x0080 is 0.5.
    if (focal) g.focalPoint = r.fixed8();
    return g;
}

FillStyle fillStyle(Reader& r, int shapeVersion) {
    FillStyle f;
    std::uint8_t type = r.u8();
    switch (type) {
        case 0x00:
            f.color = shapeVersion >= 3 ? r.rgba() : r.rgb();
            break;
        case 0x10:
        case 0x12:
        case 0x13:
            f.matrix = r.matrix();
            f.gradient = gradient(r, shapeVersion, type == 0x13);
            break;
        case 0x40:
        case 0x41:
        case 0x42:
        case 0x43:
            f.bitmapId = r.u16();
            f.matrix = r.matrix();
            break;
        default:
            // Fill styles carry no length, so an unknown one cannot be skipped.
            r.fail("unknown fill style type " + std::to_string(type));
    }
    // The types not handled above have thrown by now, so the cast sees a known value.
    f.type = static_cast<FillType>(type);
    return f;
}

std::vector<FillStyle> fillStyles(Reader& r, int shapeVersion) {
    std::size_t n = styleCount(r, shapeVersion);
    // Three bytes is the smallest fill: the type, a one-byte matrix and a gradient header without
    // stops. The check must precede reserve(), or a damaged count could ask for memory that the
    // data cannot justify.
    r.expectItems<FillStyle>(n, 3);
    std::vector<FillStyle> fills;
    fills.reserve(n);
    for (std::size_t i = 0; i < n; ++i) fills.push_back(fillStyle(r, shapeVersion));
    return fills;
}

std::vector<LineStyle> lineStyles(Reader& r, int shapeVersion) {
    std::size_t n = styleCount(r, shapeVersion);
    // Width plus colour: 2 + 3 bytes in versions 1 and 2, and 2 + 4 in version 3. Version 4 lines
    // take more than the 5 asked for, so the bound is merely loose there.
    r.expectItems<LineStyle>(n, shapeVersion == 3 ? 6 : 5);
    std::vector<LineStyle> lines;
    lines.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        LineStyle s;
        s.width = r.u16();
        if (shapeVersion >= 4) {
            // The fill replaces the colour; the two are not both stored.
            if (lineStyle2Flags(r, s))
                s.fill = fillStyle(r, shapeVersion);
            else
                s.color = r.rgba();
        } else {
            s.color = shapeVersion >= 3 ? r.rgba() : r.rgb();
        }
        lines.push_back(std::move(s));
    }
    return lines;
}

Shape shapeWithStyle(Reader& r, int shapeVersion) {
    Shape s;
    StyleTable t;
    t.fills = fillStyles(r, shapeVersion);
    t.lines = lineStyles(r, shapeVersion);
    // The shape's own styles become table 0, ahead of the tables that its records may add.
    s.styles.push_back(std::move(t));
    shapeRecords(r, s, shapeVersion, true);
    r.align();
    return s;
}

Shape shapeWithoutStyle(Reader& r) {
    Shape s;
    // An empty table still takes index 0, as in a shape with styles.
    s.styles.emplace_back();
    // The version matters to the records just when new style tables are read, and those are
    // refused here.
    shapeRecords(r, s, 1, false);
    r.align();
    return s;
}

MorphFillStyle morphFillStyle(Reader& r) {
    MorphFillStyle m;
    std::uint8_t type = r.u8();
    switch (type) {
        case 0x00:
            // Start and end values alternate throughout a morph style: first the start of a
            // property, then its end.
            m.start.color = r.rgba();
            m.end.color = r.rgba();
            break;
        case 0x10:
        case 0x12:
        case 0x13: {
            m.start.matrix = r.matrix();
            m.end.matrix = r.matrix();
            std::size_t count;
            readGradientHeader(r, m.start.gradient, count);
            // Twice the count, because each stored stop pair goes into two lists.
            r.charge(2 * count * sizeof(GradientStop));
            // The header is stored once and governs both ends, so its modes are copied to the end
            // gradient.
            m.end.gradient.spread = m.start.gradient.spread;
            m.end.gradient.interpolation = m.start.gradient.interpolation;
            for (std::size_t i = 0; i < count; ++i) {
                GradientStop a, b;
                a.ratio = r.u8();
                a.color = r.rgba();
                b.ratio = r.u8();
                b.color = r.rgba();
                m.start.gradient.stops.push_back(a);
                m.end.gradient.stops.push_back(b);
            }
            break;
        }
        case 0x40:
        case 0x41:
        case 0x42:
        case 0x43:
            m.start.bitmapId = m.end.bitmapId = r.u16();
            m.start.matrix = r.matrix();
            m.end.matrix = r.matrix();
            break;
        default:
            r.fail("unknown morph fill style type " + std::to_string(type));
    }
    m.start.type = m.end.type = static_cast<FillType>(type);
    return m;
}

std::vector<MorphFillStyle> morphFillStyles(Reader& r) {
    // Passing 2 enables the 16-bit form of the count, which morph styles use whatever their
    // version.
    std::size_t n = styleCount(r, 2);
    r.expectItems<MorphFillStyle>(n, 5);
    std::vector<MorphFillStyle> fills;
    fills.reserve(n);
    for (std::size_t i = 0; i < n; ++i) fills.push_back(morphFillStyle(r));
    return fills;
}

std::vector<MorphLineStyle> morphLineStyles(Reader& r, int morphVersion) {
    std::size_t n = styleCount(r, 2);
    // A version 1 line is exactly 12 bytes: two 2-byte widths and two 4-byte colours.
    r.expectItems<MorphLineStyle>(n, morphVersion == 1 ? 12 : 5);
    std::vector<MorphLineStyle> lines;
    lines.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        MorphLineStyle m;
        m.start.width = r.u16();
        std::uint16_t endWidth = r.u16();
        // The version is tested first so that no flag bits are read for version 1, which has none.
        bool hasFill = morphVersion >= 2 && lineStyle2Flags(r, m.start);
        // Copied after the flags are read, so that both ends share caps, join and miter limit, and
        // before the end width is set, which the copy would overwrite.
        m.end = m.start;
        m.end.width = endWidth;
        if (hasFill) {
            MorphFillStyle f = morphFillStyle(r);
            m.start.fill = f.start;
            m.end.fill = f.end;
        } else {
            m.start.color = r.rgba();
            m.end.color = r.rgba();
        }
        lines.push_back(std::move(m));
    }
    return lines;
}

namespace {

// What follows the colours of shadow, glow and bevel filters: blur sizes, angle and distance
// (for the filters that have them), strength and a flag byte. Bevel-like filters have an on-top
// bit and 4 bits of passes, the others 5 bits of passes.
template <class F>
void readFilterTail(Reader& r, F& f) {
    f.blurX = r.fixed16();
    f.blurY = r.fixed16();
    // The members of the filter type decide what is read. Adding or renaming a member called angle
    // or onTop therefore changes the layout expected in the file.
    if constexpr (requires { f.angle; }) {
        f.angle = r.fixed16();
        f.distance = r.fixed16();
    }
    f.strength = r.fixed8();
    f.inner = r.flag();
    f.knockout = r.flag();
    f.compositeSource = r.flag();
    // Both forms fill one byte: 3 flags, 1 flag and 4 bits, or 3 flags and 5 bits.
    if constexpr (requires { f.onTop; }) {
        f.onTop = r.flag();
        f.passes = static_cast<int>(r.ub(4));
    } else {
        f.passes = static_cast<int>(r.ub(5));
    }
    r.align();
}

Filter filter(Reader& r) {
    std::uint8_t id = r.u8();
    switch (id) {
        case 0: {
            DropShadowFilter f;
            f.color = r.rgba();
            readFilterTail(r, f);
            return f;
        }
        case 1: {
            BlurFilter f;
            f.blurX = r.fixed16();
            f.blurY = r.fixed16();
            // The passes are the upper 5 bits of the byte, and align() drops the other 3.
            f.passes = static_cast<int>(r.ub(5));
            r.align();
            return f;
        }
        case 2: {
            GlowFilter f;
            f.color = r.rgba();
            readFilterTail(r, f);
            return f;
        }
        case 3: {
            BevelFilter f;
            f.shadowColor = r.rgba();
            f.highlightColor = r.rgba();
            readFilterTail(r, f);
            return f;
        }
        case 4:
        case 7: {
            GradientFilter f;
            // Glow and bevel gradients share one layout, and the id is what tells them apart.
            f.bevel = id == 7;
            std::size_t n = r.u8();
            r.expectItems<GradientStop>(n, 5);
            f.stops.resize(n);
            // All the colours come first, then all the ratios, so the list is sized beforehand and
            // filled in two passes.
            for (auto& s : f.stops) s.color = r.rgba();
            for (auto& s : f.stops) s.ratio = r.u8();
            readFilterTail(r, f);
            return f;
        }
        case 5: {
            ConvolutionFilter f;
            f.columns = r.u8();
            f.rows = r.u8();
            f.divisor = r.f32();
            f.bias = r.f32();
            // At most 255 * 255 = 65025 values, still checked against the bytes left before the
            // matrix is reserved.
            std::size_t n = static_cast<std::size_t>(f.columns) * static_cast<std::size_t>(f.rows);
            r.expectItems<float>(n, 4);
            f.matrix.reserve(n);
            for (std::size_t i = 0; i < n; ++i) f.matrix.push_back(r.f32());
            f.defaultColor = r.rgba();
            // Six unused bits come before the two flags, which are the lowest bits of the byte.
            r.ub(6);
            f.clamp = r.flag();
            f.preserveAlpha = r.flag();
            r.align();
            return f;
        }
        case 6: {
            ColorMatrixFilter f;
            for (auto& v : f.matrix) v = r.f32();
            return f;
        }
        default:
            r.fail("unknown filter " + std::to_string(id));
    }
}

}  // namespace

std::vector<Filter> filterList(Reader& r) {
    std::size_t n = r.u8();
    // A lower bound for the check: a blur takes 10 bytes, namely its id, two 4-byte sizes and the
    // passes byte.
    r.expectItems<Filter>(n, 9);
    std::vector<Filter> filters;
    filters.reserve(n);
    for (std::size_t i = 0; i < n; ++i) filters.push_back(filter(r));
    return filters;
}

SoundInfo soundInfo(Reader& r) {
    SoundInfo s;
    std::uint8_t f = r.u8();
    s.syncStop = f & 0x20;
    s.syncNoMultiple = f & 0x10;
    // Each optional field is present if its bit is set, and they follow in the order of these
    // tests. Flags 0x05 mean a 4-byte in point and then a 2-byte loop count.
    if (f & 0x01) s.inPoint = r.u32();
    if (f & 0x02) s.outPoint = r.u32();
    if (f & 0x04) s.loopCount = r.u16();
    if (f & 0x08) {
        std::size_t n = r.u8();
        // Each point is exactly 8 bytes: a 4-byte position and two 2-byte levels.
        r.expectItems<SoundEnvelopePoint>(n, 8);
        s.envelope.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            SoundEnvelopePoint p;
            p.position44 = r.u32();
            p.leftLevel = r.u16();
            p.rightLevel = r.u16();
            s.envelope.push_back(p);
        }
    }
    return s;
}

void clipActions(Reader& r, int swfVersion, std::uint32_t& allEvents,
                 std::vector<ClipAction>& actions) {
    bool wide = swfVersion >= 6;
    std::size_t width = wide ? 4 : 2;
    // Event masks are 32 bits wide from SWF 6 on and 16 bits before. The narrow form is widened,
    // so the rest of the function treats both alike.
    auto events = [&] { return wide ? r.u32() : std::uint32_t{r.u16()}; };
    // Read to step over two bytes whose value is not used.
    r.u16();
    allEvents = events();
    // The closing zero is sometimes missing at the end of the tag.
    while (r.remaining() >= width) {
        std::uint32_t flags = events();
        if (flags == 0) break;
        std::uint32_t size = r.u32();
        Reader body(r.bytes(size), r.offset() - size, r.budget());
        body.charge(sizeof(ClipAction));
        ClipAction a;
        a.events = flags;
        // The key code is counted in the record's size: with a size of 10, it leaves 9 bytes of
        // actions. Reading it through the body's own Reader keeps it within the record.
        if (flags & kClipKeyPress) a.keyCode = body.u8();
        a.actions = body.rest();
        actions.push_back(std::move(a));
    }
}

std::vector<ButtonRecord> buttonRecords(Reader& r, int buttonVersion) {
    std::vector<ButtonRecord> records;
    for (;;) {
        std::uint8_t flags = r.u8();
        // A zero flag byte ends the list. It is required here: if the data stops without one, the
        // read of the next flags throws.
        if (flags == 0) break;
        // No count is stored, so the records are charged one at a time.
        r.charge(sizeof(ButtonRecord));
        ButtonRecord b;
        b.states = flags & 0x0F;
        b.characterId = r.u16();
        b.depth = r.u16();
        b.matrix = r.matrix();
        // In version 1 the two upper bits tested here are ignored. In version 2, flags 0x31 mean
        // state bit 1, then a colour transform, a filter list and a blend mode, in that order.
        if (buttonVersion >= 2) {
            b.colorTransform = r.colorTransform(true);
            if (flags & 0x10) b.filters = filterList(r);
            if (flags & 0x20) b.blendMode = blendMode(r.u8());
        }
        records.push_back(std::move(b));
    }
    return records;
}

}  // namespace swf::records
