#pragma once

// Bytes for the drawing tests: bitmap pixels and the filter lists of PlaceObject3, on top of
// the records in swf_writer.h.

#include <cstdint>
#include <vector>

#include "swf_writer.h"

namespace swf::testing {

// Pixel bytes for defineBitsLossless format 5 from pixels given as 0xAARRGGBB, row by row:
// XRGB for DefineBitsLossless (version 1), premultiplied ARGB for DefineBitsLossless2 (2).
Bytes losslessPixels(int version, const std::vector<std::uint32_t>& argb);

// The filter list of a PlaceObject3 (count first), written from these descriptions.
struct FilterDesc {
    enum Kind : std::uint8_t {
        DropShadow = 0,
        Blur = 1,
        Glow = 2,
        Bevel = 3,
        Convolution = 5,  // `columns` x `rows` weights, all 1, divided by their count
        ColorMatrix = 6,
    } kind = Blur;
    Color color;
    double blurX = 4, blurY = 4, angle = 0, distance = 0, strength = 1;
    bool inner = false, knockout = false;
    int passes = 1;
    int columns = 1, rows = 1;  // Convolution
    std::vector<float> matrix;  // ColorMatrix: 20 values
};
Bytes filterList(const std::vector<FilterDesc>& filters);

}  // namespace swf::testing
