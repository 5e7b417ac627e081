// Filters, sounds, bitmaps, buttons, morph shapes and movie-level tags of the test-side SWF
// writer (see swf_writer.h).

#include <zlib.h>

#include <stdexcept>

#include "swf_writer.h"

namespace swf::testing {
namespace {

void filterFlags(BitWriter& w, bool inner, bool knockout, bool composite, bool hasOnTop, bool onTop,
                 int passes) {
    w.ub(inner, 1);
    w.ub(knockout, 1);
    w.ub(composite, 1);
    if (hasOnTop) {
        w.ub(onTop, 1);
        w.ub(static_cast<std::uint32_t>(passes), 4);
    } else {
        w.ub(static_cast<std::uint32_t>(passes), 5);
    }
    w.align();
}

}  // namespace

FilterList& FilterList::dropShadow(Color c, double blurX, double blurY, double angle,
                                   double distance, double strength, bool inner, bool knockout,
                                   int passes) {
    ++count_;
    body_.u8(0);
    writeColor(body_, c, true);
    body_.fixed16(blurX);
    body_.fixed16(blurY);
    body_.fixed16(angle);
    body_.fixed16(distance);
    body_.fixed8(strength);
    filterFlags(body_, inner, knockout, true, false, false, passes);
    return *this;
}

FilterList& FilterList::blur(double blurX, double blurY, int passes) {
    ++count_;
    body_.u8(1);
    body_.fixed16(blurX);
    body_.fixed16(blurY);
    body_.ub(static_cast<std::uint32_t>(passes), 5);
    body_.align();
    return *this;
}

FilterList& FilterList::glow(Color c, double blurX, double blurY, double strength, bool inner,
                             bool knockout, int passes) {
    ++count_;
    body_.u8(2);
    writeColor(body_, c, true);
    body_.fixed16(blurX);
    body_.fixed16(blurY);
    body_.fixed8(strength);
    filterFlags(body_, inner, knockout, true, false, false, passes);
    return *this;
}

FilterList& FilterList::bevel(Color shadow, Color highlight, double blurX, double blurY,
                              double angle, double distance, double strength, bool onTop,
                              int passes, bool inner, bool knockout) {
    ++count_;
    body_.u8(3);
    writeColor(body_, shadow, true);
    writeColor(body_, highlight, true);
    body_.fixed16(blurX);
    body_.fixed16(blurY);
    body_.fixed16(angle);
    body_.fixed16(distance);
    body_.fixed8(strength);
    filterFlags(body_, inner, knockout, true, true, onTop, passes);
    return *this;
}

FilterList& FilterList::gradientGlow(const std::vector<GradientStop>& stops, double blurX,
                                     double blurY, double strength, int passes) {
    ++count_;
    body_.u8(4);
    body_.u8(static_cast<std::uint8_t>(stops.size()));
    for (const auto& s : stops) writeColor(body_, s.color, true);
    for (const auto& s : stops) body_.u8(s.ratio);
    body_.fixed16(blurX);
    body_.fixed16(blurY);
    body_.fixed16(0);
    body_.fixed16(0);
    body_.fixed8(strength);
    filterFlags(body_, false, false, true, true, false, passes);
    return *this;
}

FilterList& FilterList::convolution(int columns, int rows, float divisor, float bias,
                                    const std::vector<float>& matrix, Color defaultColor,
                                    bool clamp, bool preserveAlpha) {
    ++count_;
    body_.u8(5);
    body_.u8(static_cast<std::uint8_t>(columns));
    body_.u8(static_cast<std::uint8_t>(rows));
    body_.f32(divisor);
    body_.f32(bias);
    for (float v : matrix) body_.f32(v);
    writeColor(body_, defaultColor, true);
    body_.ub(0, 6);
    body_.ub(clamp, 1);
    body_.ub(preserveAlpha, 1);
    return *this;
}

FilterList& FilterList::colorMatrix(const std::vector<float>& twenty) {
    ++count_;
    body_.u8(6);
    for (float v : twenty) body_.f32(v);
    return *this;
}

Bytes FilterList::bytes() const {
    BitWriter copy = body_;
    Bytes out{static_cast<std::uint8_t>(count_)};
    const Bytes& b = copy.data();
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

void writeSoundInfo(BitWriter& w, const SoundInfo& s) {
    std::uint8_t f = 0;
    if (s.syncStop) f |= 0x20;
    if (s.syncNoMultiple) f |= 0x10;
    if (!s.envelope.empty()) f |= 0x08;
    if (s.loops >= 0) f |= 0x04;
    if (s.outPoint >= 0) f |= 0x02;
    if (s.inPoint >= 0) f |= 0x01;
    w.u8(f);
    if (s.inPoint >= 0) w.u32(static_cast<std::uint32_t>(s.inPoint));
    if (s.outPoint >= 0) w.u32(static_cast<std::uint32_t>(s.outPoint));
    if (s.loops >= 0) w.u16(static_cast<std::uint16_t>(s.loops));
    if (!s.envelope.empty()) {
        w.u8(static_cast<std::uint8_t>(s.envelope.size()));
        for (const auto& p : s.envelope) {
            w.u32(p.position44);
            w.u16(p.left);
            w.u16(p.right);
        }
    }
}

Bytes defineSound(std::uint16_t id, int format, int rate, bool is16Bit, bool stereo,
                  std::uint32_t sampleCount, const Bytes& data) {
    BitWriter w;
    w.u16(id);
    w.ub(static_cast<std::uint32_t>(format), 4);
    w.ub(static_cast<std::uint32_t>(rate), 2);
    w.ub(is16Bit, 1);
    w.ub(stereo, 1);
    w.u32(sampleCount);
    w.bytes(data);
    return w.data();
}

Bytes startSound(std::uint16_t soundId, const SoundInfo& info) {
    BitWriter w;
    w.u16(soundId);
    writeSoundInfo(w, info);
    return w.data();
}

Bytes startSound2(const std::string& className, const SoundInfo& info) {
    BitWriter w;
    w.string(className);
    writeSoundInfo(w, info);
    return w.data();
}

Bytes soundStreamHead(int format, int rate, bool is16Bit, bool stereo,
                      std::uint16_t samplesPerBlock, std::int16_t latencySeek) {
    BitWriter w;
    w.ub(0, 4);
    w.ub(static_cast<std::uint32_t>(rate), 2);
    w.ub(is16Bit, 1);
    w.ub(stereo, 1);
    w.ub(static_cast<std::uint32_t>(format), 4);
    w.ub(static_cast<std::uint32_t>(rate), 2);
    w.ub(is16Bit, 1);
    w.ub(stereo, 1);
    w.u16(samplesPerBlock);
    if (format == 2) w.s16(latencySeek);
    return w.data();
}

Bytes zlibCompress(const Bytes& in) {
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), 9) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(size);
    return out;
}

Bytes defineBitsJpeg(std::uint16_t id, const Bytes& image, const Bytes* alpha, double deblocking) {
    BitWriter w;
    w.u16(id);
    if (alpha) {
        w.u32(static_cast<std::uint32_t>(image.size()));
        if (deblocking >= 0) w.fixed8(deblocking);
    }
    w.bytes(image);
    if (alpha) w.bytes(*alpha);
    return w.data();
}

Bytes defineBitsLossless(std::uint16_t id, int format, std::uint16_t width, std::uint16_t height,
                         int colorTableSize, const Bytes& pixels) {
    BitWriter w;
    w.u16(id);
    w.u8(static_cast<std::uint8_t>(format));
    w.u16(width);
    w.u16(height);
    if (format == 3) w.u8(static_cast<std::uint8_t>(colorTableSize - 1));
    w.bytes(zlibCompress(pixels));
    return w.data();
}

namespace {
void writeButtonRecords(BitWriter& w, const std::vector<ButtonRecord>& records, int version) {
    for (const auto& r : records) {
        std::uint8_t f = r.states & 0x0F;
        if (version >= 2 && !r.filterList.empty()) f |= 0x10;
        if (version >= 2 && r.blendMode >= 0) f |= 0x20;
        w.u8(f);
        w.u16(r.characterId);
        w.u16(r.depth);
        writeMatrix(w, r.matrix);
        if (version >= 2) {
            writeColorTransform(w, r.colorTransform, true);
            if (!r.filterList.empty()) w.bytes(r.filterList);
            if (r.blendMode >= 0) w.u8(static_cast<std::uint8_t>(r.blendMode));
        }
    }
    w.u8(0);
}
}  // namespace

Bytes defineButton(std::uint16_t id, const std::vector<ButtonRecord>& records,
                   const Bytes& actions) {
    BitWriter w;
    w.u16(id);
    writeButtonRecords(w, records, 1);
    w.bytes(actions);
    return w.data();
}

Bytes defineButton2(std::uint16_t id, bool trackAsMenu, const std::vector<ButtonRecord>& records,
                    const std::vector<ButtonCondition>& conditions) {
    BitWriter recs;
    writeButtonRecords(recs, records, 2);
    BitWriter w;
    w.u16(id);
    w.u8(trackAsMenu ? 1 : 0);
    w.u16(conditions.empty() ? 0 : static_cast<std::uint16_t>(recs.size() + 2));
    w.bytes(recs.data());
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        const auto& c = conditions[i];
        bool last = i + 1 == conditions.size();
        w.u16(last ? 0 : static_cast<std::uint16_t>(c.actions.size() + 4));
        w.u8(static_cast<std::uint8_t>(c.conditions & 0xFF));
        w.u8(static_cast<std::uint8_t>((c.keyCode << 1) | ((c.conditions >> 8) & 1)));
        w.bytes(c.actions);
    }
    return w.data();
}

Bytes defineMorphShape(std::uint16_t id, int version, Rect startBounds, Rect endBounds,
                       const ShapeDesc& start, const ShapeDesc& end) {
    BitWriter styles;
    auto count = [&](std::size_t n) {
        if (n >= 0xFF) {
            styles.u8(0xFF);
            styles.u16(static_cast<std::uint16_t>(n));
        } else {
            styles.u8(static_cast<std::uint8_t>(n));
        }
    };
    auto morphFill = [&](const Fill& a, const Fill& b) {
        styles.u8(a.type);
        if (a.type == 0x00) {
            writeColor(styles, a.color, true);
            writeColor(styles, b.color, true);
        } else if (a.type >= 0x40) {
            styles.u16(a.bitmapId);
            writeMatrix(styles, a.matrix);
            writeMatrix(styles, b.matrix);
        } else {
            writeMatrix(styles, a.matrix);
            writeMatrix(styles, b.matrix);
            styles.ub(a.spread, 2);
            styles.ub(a.interpolation, 2);
            styles.ub(static_cast<std::uint32_t>(a.stops.size()), 4);
            for (std::size_t i = 0; i < a.stops.size(); ++i) {
                styles.u8(a.stops[i].ratio);
                writeColor(styles, a.stops[i].color, true);
                styles.u8(b.stops[i].ratio);
                writeColor(styles, b.stops[i].color, true);
            }
        }
    };
    count(start.fills.size());
    for (std::size_t i = 0; i < start.fills.size(); ++i) morphFill(start.fills[i], end.fills[i]);
    count(start.lines.size());
    for (std::size_t i = 0; i < start.lines.size(); ++i) {
        const Line& a = start.lines[i];
        const Line& b = end.lines[i];
        styles.u16(a.width);
        styles.u16(b.width);
        if (version >= 2) {
            writeLineStyle2Flags(styles, a);
            if (a.hasFill) {
                morphFill(a.fill, b.fill);
                continue;
            }
        }
        writeColor(styles, a.color, true);
        writeColor(styles, b.color, true);
    }
    BitWriter startEdges;
    start.write(startEdges, 3, false);
    const Bytes& styleBytes = styles.data();
    const Bytes& startBytes = startEdges.data();

    BitWriter w;
    w.u16(id);
    writeRect(w, startBounds);
    writeRect(w, endBounds);
    if (version >= 2) {
        writeRect(w, startBounds);
        writeRect(w, endBounds);
        w.u8(0);
    }
    w.u32(static_cast<std::uint32_t>(styleBytes.size() + startBytes.size()));
    w.bytes(styleBytes);
    w.bytes(startBytes);
    end.write(w, 3, false);
    return w.data();
}

Bytes assetList(const std::vector<std::pair<std::uint16_t, std::string>>& names) {
    BitWriter w;
    w.u16(static_cast<std::uint16_t>(names.size()));
    for (const auto& [id, name] : names) {
        w.u16(id);
        w.string(name);
    }
    return w.data();
}

Bytes importAssets(const std::string& url,
                   const std::vector<std::pair<std::uint16_t, std::string>>& names) {
    BitWriter w;
    w.string(url);
    w.bytes(assetList(names));
    return w.data();
}

Bytes fileAttributes(bool actionScript3, bool useNetwork, bool hasMetadata) {
    BitWriter w;
    std::uint8_t f = 0;
    if (hasMetadata) f |= 0x10;
    if (actionScript3) f |= 0x08;
    if (useNetwork) f |= 0x01;
    w.u8(f);
    w.u8(0);
    w.u16(0);
    return w.data();
}

}  // namespace swf::testing
