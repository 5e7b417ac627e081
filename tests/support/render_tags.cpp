#include "render_tags.h"

namespace swf::testing {

Bytes losslessPixels(int version, const std::vector<std::uint32_t>& argb) {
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
    return raw;
}

Bytes filterList(const std::vector<FilterDesc>& filters) {
    BitWriter w;
    w.u8(static_cast<std::uint8_t>(filters.size()));
    for (const auto& f : filters) {
        w.u8(f.kind);
        switch (f.kind) {
            case FilterDesc::Convolution:
                w.u8(static_cast<std::uint8_t>(f.columns));
                w.u8(static_cast<std::uint8_t>(f.rows));
                w.f32(static_cast<float>(f.columns * f.rows));  // divisor
                w.f32(0.f);                                     // bias
                for (int i = 0; i < f.columns * f.rows; ++i) w.f32(1.f);
                writeColor(w, f.color, true);
                w.u8(0);
                break;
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
