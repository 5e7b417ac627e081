#pragma once

// Plain value types shared by every record: rectangles, matrices, colours, colour transforms.
// Positions and sizes are in twips (20 per pixel).

#include <cstdint>

namespace swf {

struct Rect {
    std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    std::int32_t width() const { return xMax - xMin; }
    std::int32_t height() const { return yMax - yMin; }
    bool operator==(const Rect&) const = default;
};

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// x' = scaleX * x + rotateSkew1 * y + translateX
// y' = rotateSkew0 * x + scaleY * y + translateY
struct Matrix {
    double scaleX = 1.0, rotateSkew0 = 0.0, rotateSkew1 = 0.0, scaleY = 1.0;
    std::int32_t translateX = 0, translateY = 0;
    bool operator==(const Matrix&) const = default;
};

// Each channel becomes (value * mult / 256) + add, clamped to 0..255. Without alpha terms in
// the file, alphaMult stays 256 and alphaAdd 0.
struct ColorTransform {
    std::int16_t redMult = 256, greenMult = 256, blueMult = 256, alphaMult = 256;
    std::int16_t redAdd = 0, greenAdd = 0, blueAdd = 0, alphaAdd = 0;
    bool operator==(const ColorTransform&) const = default;
};

}  // namespace swf
