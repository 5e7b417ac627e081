#pragma once

// How the bitmap fuzzer reads its input: [kind][lossless format][width: 2][height: 2]
// [colour table size][length of the first part: 2][first part][second part]. The first part is
// the image data (the JPEG tables for DefineBits), the second the alpha plane (the image data
// for DefineBits). Shared by the fuzz target and the regression test.

#include <cstdint>
#include <span>
#include <vector>

#include "swf/format/definitions.h"
#include "swf/render/bitmap_decode.h"

namespace swf::fuzzing {

inline void decodeBitmapQuietly(std::span<const std::uint8_t> in) {
    if (in.size() < 9) return;
    auto u16 = [&](std::size_t at) { return std::uint16_t(in[at] | (in[at + 1] << 8)); };
    BitmapDefinition b;
    b.kind = BitmapKind(in[0] % 6);
    b.losslessFormat = in[1];
    b.width = u16(2);
    b.height = u16(4);
    b.colorTableSize = in[6];
    std::span<const std::uint8_t> rest = in.subspan(9);
    const std::size_t first = std::min<std::size_t>(u16(7), rest.size());
    std::span<const std::uint8_t> a = rest.first(first), c = rest.subspan(first);
    if (b.kind == BitmapKind::Jpeg) {
        b.data.assign(c.begin(), c.end());
    } else {
        b.data.assign(a.begin(), a.end());
        b.alpha.assign(c.begin(), c.end());
    }
    QImage image = render::decodeBitmap(b, b.kind == BitmapKind::Jpeg ? a : c);
    (void)image;
}

}  // namespace swf::fuzzing
