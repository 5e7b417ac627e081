#pragma once

// Tag bodies for the drawing tests: bitmaps, morph shapes and the filter lists of
// PlaceObject3, on top of the records in swf_writer.h.

#include <cstdint>
#include <vector>

#include "swf_writer.h"

namespace swf::testing {

// DefineBitsLossless (version 1, 24-bit) or DefineBitsLossless2 (version 2, 32-bit
// premultiplied) from pixels given as 0xAARRGGBB, row by row.
Bytes defineBitsLossless(std::uint16_t id, int version, std::uint16_t width, std::uint16_t height,
                         const std::vector<std::uint32_t>& argb);

// DefineBitsJPEG2 / JPEG3 body: image bytes (JPEG, PNG or GIF) and, for JPEG3, a raw alpha
// plane of one byte per pixel that is compressed here.
Bytes defineBitsJpeg2(std::uint16_t id, const Bytes& image);
Bytes defineBitsJpeg3(std::uint16_t id, const Bytes& image, const Bytes& alpha);

struct MorphFill {
    Fill start, end;  // same type; gradients with the same number of stops
};
struct MorphLine {
    std::uint16_t startWidth = 20, endWidth = 20;
    Color startColor, endColor;
};

// DefineMorphShape (version 1) or DefineMorphShape2 (version 2). The edge shapes carry their
// records only; their style indices refer to `fills` and `lines`.
Bytes defineMorphShape(std::uint16_t id, int version, Rect startBounds, Rect endBounds,
                       const std::vector<MorphFill>& fills, const std::vector<MorphLine>& lines,
                       const ShapeDesc& startEdges, const ShapeDesc& endEdges);

// The filter list of a PlaceObject3 (count first), written from these descriptions.
struct FilterDesc {
    enum Kind : std::uint8_t {
        DropShadow = 0,
        Blur = 1,
        Glow = 2,
        Bevel = 3,
        ColorMatrix = 6,
    } kind = Blur;
    Color color;
    double blurX = 4, blurY = 4, angle = 0, distance = 0, strength = 1;
    bool inner = false, knockout = false;
    int passes = 1;
    std::vector<float> matrix;  // ColorMatrix: 20 values
};
Bytes filterList(const std::vector<FilterDesc>& filters);

}  // namespace swf::testing
