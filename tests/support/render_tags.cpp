#include "render_tags.h"

#include <zlib.h>

#include <cmath>

namespace swf::testing {

namespace {

Bytes deflate(const Bytes& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    out.resize(size);
    return out;
}

void writeMorphFill(BitWriter& w, const MorphFill& f) {
    w.u8(f.start.type);
    if (f.start.type == 0x00) {
        writeColor(w, f.start.color, true);
        writeColor(w, f.end.color, true);
    } else if (f.start.type >= 0x40) {
        w.u16(f.start.bitmapId);
        writeMatrix(w, f.start.matrix);
        writeMatrix(w, f.end.matrix);
    } else {
        writeMatrix(w, f.start.matrix);
        writeMatrix(w, f.end.matrix);
        w.u8(static_cast<std::uint8_t>((f.start.spread << 6) | (f.start.interpolation << 4) |
                                       f.start.stops.size()));
        for (std::size_t i = 0; i < f.start.stops.size(); ++i) {
            w.u8(f.start.stops[i].ratio);
            writeColor(w, f.start.stops[i].color, true);
            w.u8(f.end.stops[i].ratio);
            writeColor(w, f.end.stops[i].color, true);
        }
        if (f.start.type == 0x13) {
            w.fixed8(f.start.focalPoint);
            w.fixed8(f.end.focalPoint);
        }
    }
}

void writeCount(BitWriter& w, std::size_t n) {
    if (n < 0xFF) {
        w.u8(static_cast<std::uint8_t>(n));
    } else {
        w.u8(0xFF);
        w.u16(static_cast<std::uint16_t>(n));
    }
}

}  // namespace

Bytes defineBitsLossless(std::uint16_t id, int version, std::uint16_t width, std::uint16_t height,
                         const std::vector<std::uint32_t>& argb) {
    Bytes raw;
    for (std::uint32_t p : argb) {
        std::uint8_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (version >= 2) {  // stored premultiplied
            r = static_cast<std::uint8_t>(r * a / 255);
            g = static_cast<std::uint8_t>(g * a / 255);
            b = static_cast<std::uint8_t>(b * a / 255);
        } else {
            a = 0xFF;
        }
        raw.insert(raw.end(), {a, r, g, b});
    }
    BitWriter w;
    w.u16(id);
    w.u8(5);
    w.u16(width);
    w.u16(height);
    w.bytes(deflate(raw));
    return w.data();
}

Bytes defineBitsJpeg2(std::uint16_t id, const Bytes& image) {
    BitWriter w;
    w.u16(id);
    w.bytes(image);
    return w.data();
}

Bytes defineBitsJpeg3(std::uint16_t id, const Bytes& image, const Bytes& alpha) {
    BitWriter w;
    w.u16(id);
    w.u32(static_cast<std::uint32_t>(image.size()));
    w.bytes(image);
    w.bytes(deflate(alpha));
    return w.data();
}

Bytes defineMorphShape(std::uint16_t id, int version, Rect startBounds, Rect endBounds,
                       const std::vector<MorphFill>& fills, const std::vector<MorphLine>& lines,
                       const ShapeDesc& startEdges, const ShapeDesc& endEdges) {
    BitWriter styles;
    writeCount(styles, fills.size());
    for (const auto& f : fills) writeMorphFill(styles, f);
    writeCount(styles, lines.size());
    for (const auto& l : lines) {
        styles.u16(l.startWidth);
        styles.u16(l.endWidth);
        if (version >= 2) {
            styles.u8(0);  // round caps and joins, no flags
            styles.u8(0);
        }
        writeColor(styles, l.startColor, true);
        writeColor(styles, l.endColor, true);
    }
    BitWriter start;
    startEdges.write(start, 3, false);
    BitWriter end;
    endEdges.write(end, 3, false);

    BitWriter w;
    w.u16(id);
    writeRect(w, startBounds);
    writeRect(w, endBounds);
    if (version >= 2) {
        writeRect(w, startBounds);
        writeRect(w, endBounds);
        w.u8(0);
    }
    w.u32(static_cast<std::uint32_t>(styles.size() + start.size()));
    w.bytes(styles.data());
    w.bytes(start.data());
    w.bytes(end.data());
    return w.data();
}

Bytes filterList(const std::vector<FilterDesc>& filters) {
    BitWriter w;
    w.u8(static_cast<std::uint8_t>(filters.size()));
    for (const auto& f : filters) {
        w.u8(f.kind);
        switch (f.kind) {
            case FilterDesc::ColorMatrix:
                for (int i = 0; i < 20; ++i) w.f32(i < int(f.matrix.size()) ? f.matrix[i] : 0.f);
                break;
            case FilterDesc::Blur:
                w.fixed16(f.blurX);
                w.fixed16(f.blurY);
                w.u8(static_cast<std::uint8_t>(f.passes << 3));
                break;
            default: {
                writeColor(w, f.color, true);
                if (f.kind == FilterDesc::Bevel) writeColor(w, f.color, true);
                w.fixed16(f.blurX);
                w.fixed16(f.blurY);
                if (f.kind != FilterDesc::Glow) {
                    w.fixed16(f.angle);
                    w.fixed16(f.distance);
                }
                w.fixed8(f.strength);
                // inner, knockout, composite source, then passes (bevels: on-top and 4 bits)
                std::uint8_t flags =
                    static_cast<std::uint8_t>((f.inner << 7) | (f.knockout << 6) | (1 << 5));
                flags |= static_cast<std::uint8_t>(f.kind == FilterDesc::Bevel ? f.passes & 15
                                                                               : f.passes & 31);
                w.u8(flags);
                break;
            }
        }
    }
    return w.data();
}

}  // namespace swf::testing
