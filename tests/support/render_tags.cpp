/*
 * Builds raw bytes that drawing tests put into bitmap and filter tags. Pixels become four bytes
 * each in the order given; filter descriptions are replayed one by one into a FilterList, whose
 * bytes are returned.
 */
#include "render_tags.h"

namespace swf::testing {

Bytes losslessPixels(int version, const std::vector<std::uint32_t>& argb) {
    Bytes raw;
    for (std::uint32_t p : argb) {
        std::uint8_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (version >= 2) {  // stored premultiplied
            // Integer division rounds down: r = 200 with a = 128 gives 25600 / 255 = 100.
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
    FilterList list;
    for (const auto& f : filters) {
        switch (f.kind) {
            case FilterDesc::DropShadow:
                list.dropShadow(f.color, f.blurX, f.blurY, f.angle, f.distance, f.strength, f.inner,
                                f.knockout, f.passes);
                break;
            case FilterDesc::Blur:
                list.blur(f.blurX, f.blurY, f.passes);
                break;
            case FilterDesc::Glow:
                list.glow(f.color, f.blurX, f.blurY, f.strength, f.inner, f.knockout, f.passes);
                break;
            case FilterDesc::Bevel:
                // A description has one colour, so it serves as both colours of the bevel.
                list.bevel(f.color, f.color, f.blurX, f.blurY, f.angle, f.distance, f.strength,
                           false, f.passes, f.inner, f.knockout);
                break;
            case FilterDesc::Convolution: {
                const int weights = f.columns * f.rows;
                // Equal weights over their count make a plain average: 3 x 3 gives nine weights of
                // 1 and a divisor of 9, so flat areas keep their value.
                list.convolution(f.columns, f.rows, static_cast<float>(weights), 0.f,
                                 std::vector<float>(static_cast<std::size_t>(weights), 1.f),
                                 f.color, false, false);
                break;
            }
            case FilterDesc::ColorMatrix: {
                std::vector<float> twenty = f.matrix;
                // Shorter matrices are filled up with zeros and longer ones cut, so 20 values are
                // passed on.
                twenty.resize(20, 0.f);
                list.colorMatrix(twenty);
                break;
            }
        }
    }
    return list.bytes();
}

}  // namespace swf::testing
