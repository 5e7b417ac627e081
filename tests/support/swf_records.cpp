// Record and tag-body writers of the test-side SWF writer (see swf_writer.h).

#include <algorithm>
#include <cmath>

#include "swf_writer.h"

namespace swf::testing {
namespace {

std::int32_t fixed16Bits(double v) {
    return static_cast<std::int32_t>(std::lround(v * 65536.0));
}

int bitsForAll(std::initializer_list<std::int32_t> values) {
    int bits = 0;
    for (auto v : values) bits = std::max(bits, bitsForSigned(v));
    return bits;
}

}  // namespace

void writeColor(BitWriter& w, Color c, bool withAlpha) {
    w.u8(c.r);
    w.u8(c.g);
    w.u8(c.b);
    if (withAlpha) w.u8(c.a);
}

void writeMatrix(BitWriter& w, const Matrix& m) {
    w.align();
    bool hasScale = m.scaleX != 1.0 || m.scaleY != 1.0;
    w.ub(hasScale, 1);
    if (hasScale) {
        std::int32_t sx = fixed16Bits(m.scaleX), sy = fixed16Bits(m.scaleY);
        int bits = bitsForAll({sx, sy});
        w.ub(static_cast<std::uint32_t>(bits), 5);
        w.sb(sx, bits);
        w.sb(sy, bits);
    }
    bool hasRotate = m.rotateSkew0 != 0.0 || m.rotateSkew1 != 0.0;
    w.ub(hasRotate, 1);
    if (hasRotate) {
        std::int32_t r0 = fixed16Bits(m.rotateSkew0), r1 = fixed16Bits(m.rotateSkew1);
        int bits = bitsForAll({r0, r1});
        w.ub(static_cast<std::uint32_t>(bits), 5);
        w.sb(r0, bits);
        w.sb(r1, bits);
    }
    int bits = bitsForAll({m.translateX, m.translateY});
    w.ub(static_cast<std::uint32_t>(bits), 5);
    w.sb(m.translateX, bits);
    w.sb(m.translateY, bits);
    w.align();
}

void writeColorTransform(BitWriter& w, const ColorTransform& c, bool withAlpha) {
    w.align();
    int n = withAlpha ? 4 : 3;
    int bits = 0;
    for (int i = 0; i < n; ++i) {
        if (c.hasMult) bits = std::max(bits, bitsForSigned(c.mult[i]));
        if (c.hasAdd) bits = std::max(bits, bitsForSigned(c.add[i]));
    }
    w.ub(c.hasAdd, 1);
    w.ub(c.hasMult, 1);
    w.ub(static_cast<std::uint32_t>(bits), 4);
    if (c.hasMult)
        for (int i = 0; i < n; ++i) w.sb(c.mult[i], bits);
    if (c.hasAdd)
        for (int i = 0; i < n; ++i) w.sb(c.add[i], bits);
    w.align();
}

Fill Fill::solid(Color c) {
    Fill f;
    f.color = c;
    return f;
}

Fill Fill::gradient(std::uint8_t type, Matrix m, std::vector<GradientStop> stops) {
    Fill f;
    f.type = type;
    f.matrix = m;
    f.stops = std::move(stops);
    return f;
}

Fill Fill::bitmap(std::uint16_t id, Matrix m, std::uint8_t type) {
    Fill f;
    f.type = type;
    f.bitmapId = id;
    f.matrix = m;
    return f;
}

Line Line::solid(std::uint16_t width, Color c) {
    Line l;
    l.width = width;
    l.color = c;
    return l;
}

void writeFill(BitWriter& w, const Fill& f, int shapeVersion) {
    bool alpha = shapeVersion >= 3;
    w.u8(f.type);
    if (f.type == 0x00) {
        writeColor(w, f.color, alpha);
    } else if (f.type >= 0x40) {
        w.u16(f.bitmapId);
        writeMatrix(w, f.matrix);
    } else {
        writeMatrix(w, f.matrix);
        w.ub(f.spread, 2);
        w.ub(f.interpolation, 2);
        w.ub(static_cast<std::uint32_t>(f.stops.size()), 4);
        for (const auto& s : f.stops) {
            w.u8(s.ratio);
            writeColor(w, s.color, alpha);
        }
        if (f.type == 0x13) w.fixed8(f.focalPoint);
    }
}

namespace {
void writeStyleCount(BitWriter& w, std::size_t n, int shapeVersion) {
    if (n >= 0xFF && shapeVersion >= 2) {
        w.u8(0xFF);
        w.u16(static_cast<std::uint16_t>(n));
    } else {
        w.u8(static_cast<std::uint8_t>(n));
    }
}
}  // namespace

void writeLineStyle2Flags(BitWriter& w, const Line& l) {
    w.ub(l.startCap, 2);
    w.ub(l.join, 2);
    w.ub(l.hasFill, 1);
    w.ub(l.noHScale, 1);
    w.ub(l.noVScale, 1);
    w.ub(l.pixelHinting, 1);
    w.ub(0, 5);
    w.ub(l.noClose, 1);
    w.ub(l.endCap, 2);
    if (l.join == 2) w.fixed8(l.miterLimit);
}

void writeFillStyles(BitWriter& w, const std::vector<Fill>& fills, int shapeVersion) {
    writeStyleCount(w, fills.size(), shapeVersion);
    for (const auto& f : fills) writeFill(w, f, shapeVersion);
}

void writeLineStyles(BitWriter& w, const std::vector<Line>& lines, int shapeVersion) {
    writeStyleCount(w, lines.size(), shapeVersion);
    for (const auto& l : lines) {
        w.u16(l.width);
        if (shapeVersion >= 4) {
            writeLineStyle2Flags(w, l);
            if (l.hasFill)
                writeFill(w, l.fill, shapeVersion);
            else
                writeColor(w, l.color, true);
        } else {
            writeColor(w, l.color, shapeVersion >= 3);
        }
    }
}

ShapeDesc& ShapeDesc::style(int fill0, int fill1, int line) {
    Record r{Record::StyleChange};
    r.fill0 = fill0;
    r.fill1 = fill1;
    r.line = line;
    records_.push_back(r);
    return *this;
}

ShapeDesc& ShapeDesc::moveTo(std::int32_t x, std::int32_t y) {
    return moveStyle(x, y, -1, -1, -1);
}

ShapeDesc& ShapeDesc::moveStyle(std::int32_t x, std::int32_t y, int fill0, int fill1, int line) {
    Record r{Record::StyleChange};
    r.move = true;
    r.x = x;
    r.y = y;
    r.fill0 = fill0;
    r.fill1 = fill1;
    r.line = line;
    records_.push_back(r);
    return *this;
}

ShapeDesc& ShapeDesc::lineBy(std::int32_t dx, std::int32_t dy) {
    Record r{Record::Line};
    r.x = dx;
    r.y = dy;
    records_.push_back(r);
    return *this;
}

ShapeDesc& ShapeDesc::curveBy(std::int32_t cdx, std::int32_t cdy, std::int32_t adx,
                              std::int32_t ady) {
    Record r{Record::Curve};
    r.x = cdx;
    r.y = cdy;
    r.ax = adx;
    r.ay = ady;
    records_.push_back(r);
    return *this;
}

ShapeDesc& ShapeDesc::newStyles(std::vector<Fill> f, std::vector<Line> l) {
    Record r{Record::StyleChange};
    r.newStyles = static_cast<int>(tables_.size());
    tables_.emplace_back(std::move(f), std::move(l));
    records_.push_back(r);
    return *this;
}

ShapeDesc& ShapeDesc::omitEndRecord() {
    end_ = false;
    return *this;
}

void ShapeDesc::write(BitWriter& w, int shapeVersion, bool withStyles) const {
    int fillBits = 0, lineBits = 0;
    if (withStyles) {
        writeFillStyles(w, fills, shapeVersion);
        writeLineStyles(w, lines, shapeVersion);
        fillBits = bitsForUnsigned(static_cast<std::uint32_t>(fills.size()));
        lineBits = bitsForUnsigned(static_cast<std::uint32_t>(lines.size()));
    } else {
        fillBits = 1;
        lineBits = 0;
    }
    w.ub(static_cast<std::uint32_t>(fillBits), 4);
    w.ub(static_cast<std::uint32_t>(lineBits), 4);
    for (const auto& r : records_) {
        if (r.kind == Record::StyleChange) {
            w.ub(0, 1);
            w.ub(r.newStyles >= 0, 1);
            w.ub(r.line >= 0, 1);
            w.ub(r.fill1 >= 0, 1);
            w.ub(r.fill0 >= 0, 1);
            w.ub(r.move, 1);
            if (r.move) {
                int bits = bitsForAll({r.x, r.y});
                w.ub(static_cast<std::uint32_t>(bits), 5);
                w.sb(r.x, bits);
                w.sb(r.y, bits);
            }
            if (r.fill0 >= 0) w.ub(static_cast<std::uint32_t>(r.fill0), fillBits);
            if (r.fill1 >= 0) w.ub(static_cast<std::uint32_t>(r.fill1), fillBits);
            if (r.line >= 0) w.ub(static_cast<std::uint32_t>(r.line), lineBits);
            if (r.newStyles >= 0) {
                const auto& t = tables_[static_cast<std::size_t>(r.newStyles)];
                writeFillStyles(w, t.first, shapeVersion);
                writeLineStyles(w, t.second, shapeVersion);
                fillBits = bitsForUnsigned(static_cast<std::uint32_t>(t.first.size()));
                lineBits = bitsForUnsigned(static_cast<std::uint32_t>(t.second.size()));
                w.ub(static_cast<std::uint32_t>(fillBits), 4);
                w.ub(static_cast<std::uint32_t>(lineBits), 4);
            }
        } else if (r.kind == Record::Line) {
            int bits = std::max(bitsForAll({r.x, r.y}), 2);
            w.ub(1, 1);
            w.ub(1, 1);
            w.ub(static_cast<std::uint32_t>(bits - 2), 4);
            bool general = r.x != 0 && r.y != 0;
            w.ub(general, 1);
            if (general) {
                w.sb(r.x, bits);
                w.sb(r.y, bits);
            } else {
                bool vertical = r.x == 0;
                w.ub(vertical, 1);
                w.sb(vertical ? r.y : r.x, bits);
            }
        } else {
            int bits = std::max(bitsForAll({r.x, r.y, r.ax, r.ay}), 2);
            w.ub(1, 1);
            w.ub(0, 1);
            w.ub(static_cast<std::uint32_t>(bits - 2), 4);
            w.sb(r.x, bits);
            w.sb(r.y, bits);
            w.sb(r.ax, bits);
            w.sb(r.ay, bits);
        }
    }
    if (end_) w.ub(0, 6);
    w.align();
}

Bytes defineShape(std::uint16_t id, Rect bounds, const ShapeDesc& shape, int version) {
    BitWriter w;
    w.u16(id);
    writeRect(w, bounds);
    if (version >= 4) {
        writeRect(w, bounds);
        w.u8(0);
    }
    shape.write(w, version, true);
    return w.data();
}

Bytes placeObject(const Place& p, int swfVersion) {
    BitWriter w;
    if (p.version == 1) {
        w.u16(static_cast<std::uint16_t>(p.characterId));
        w.u16(p.depth);
        writeMatrix(w, p.matrix);
        if (p.hasColorTransform) writeColorTransform(w, p.colorTransform, false);
        return w.data();
    }
    std::uint8_t f = 0;
    if (!p.clipActions.empty()) f |= 0x80;
    if (p.clipDepth >= 0) f |= 0x40;
    if (!p.name.empty()) f |= 0x20;
    if (p.ratio >= 0) f |= 0x10;
    if (p.hasColorTransform) f |= 0x08;
    if (p.hasMatrix) f |= 0x04;
    if (p.characterId >= 0) f |= 0x02;
    if (p.move) f |= 0x01;
    w.u8(f);
    if (p.version >= 3) {
        std::uint8_t f2 = 0;
        if (!p.filterList.empty()) f2 |= 0x01;
        if (p.blendMode >= 0) f2 |= 0x02;
        if (p.cacheAsBitmap >= 0) f2 |= 0x04;
        if (!p.className.empty()) f2 |= 0x08;
        if (p.opaqueBackground >= 0) f2 |= 0x40;
        w.u8(f2);
    }
    w.u16(p.depth);
    if (p.version >= 3 && !p.className.empty()) w.string(p.className);
    if (p.characterId >= 0) w.u16(static_cast<std::uint16_t>(p.characterId));
    if (p.hasMatrix) writeMatrix(w, p.matrix);
    if (p.hasColorTransform) writeColorTransform(w, p.colorTransform, true);
    if (p.ratio >= 0) w.u16(static_cast<std::uint16_t>(p.ratio));
    if (!p.name.empty()) w.string(p.name);
    if (p.clipDepth >= 0) w.u16(static_cast<std::uint16_t>(p.clipDepth));
    if (p.version >= 3) {
        if (!p.filterList.empty()) w.bytes(p.filterList);
        if (p.blendMode >= 0) w.u8(static_cast<std::uint8_t>(p.blendMode));
        if (p.cacheAsBitmap >= 0) w.u8(static_cast<std::uint8_t>(p.cacheAsBitmap));
        if (p.opaqueBackground >= 0)
            for (int shift : {24, 16, 8, 0})
                w.u8(static_cast<std::uint8_t>(p.opaqueBackground >> shift));
    }
    if (!p.clipActions.empty()) {
        bool wide = swfVersion >= 6;
        auto events = [&](std::uint32_t e) {
            if (wide)
                w.u32(e);
            else
                w.u16(static_cast<std::uint16_t>(e));
        };
        w.u16(0);
        std::uint32_t all = 0;
        for (const auto& a : p.clipActions) all |= a.events;
        events(all);
        for (const auto& a : p.clipActions) {
            events(a.events);
            bool key = (a.events & (1u << 17)) != 0;
            w.u32(static_cast<std::uint32_t>(a.actions.size() + (key ? 1 : 0)));
            if (key) w.u8(a.keyCode);
            w.bytes(a.actions);
        }
        events(0);
    }
    return w.data();
}

Bytes removeObject(std::uint16_t characterId, std::uint16_t depth) {
    BitWriter w;
    w.u16(characterId);
    w.u16(depth);
    return w.data();
}

Bytes removeObject2(std::uint16_t depth) {
    BitWriter w;
    w.u16(depth);
    return w.data();
}

Bytes frameLabel(const std::string& name, bool namedAnchor) {
    BitWriter w;
    w.string(name);
    if (namedAnchor) w.u8(1);
    return w.data();
}

Bytes defineSprite(std::uint16_t id, std::uint16_t frameCount, const Bytes& tags) {
    BitWriter w;
    w.u16(id);
    w.u16(frameCount);
    w.bytes(tags);
    Bytes out = w.data();
    bool hasEnd = tags.size() >= 2 && tags[tags.size() - 2] == 0 && tags[tags.size() - 1] == 0;
    if (!hasEnd) appendTag(out, kEnd, {});
    return out;
}

}  // namespace swf::testing
