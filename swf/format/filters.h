#pragma once

// Display filters of PlaceObject3 and DefineButton2 records, decoded.

#include <array>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "swf/format/geometry.h"
#include "swf/format/shape.h"

namespace swf {

struct DropShadowFilter {
    Rgba color;
    double blurX = 0, blurY = 0, angle = 0, distance = 0, strength = 0;  // angle in radians
    bool inner = false, knockout = false, compositeSource = false;
    int passes = 1;
    bool operator==(const DropShadowFilter&) const = default;
};

struct BlurFilter {
    double blurX = 0, blurY = 0;
    int passes = 1;
    bool operator==(const BlurFilter&) const = default;
};

struct GlowFilter {
    Rgba color;
    double blurX = 0, blurY = 0, strength = 0;
    bool inner = false, knockout = false, compositeSource = false;
    int passes = 1;
    bool operator==(const GlowFilter&) const = default;
};

struct BevelFilter {
    Rgba shadowColor, highlightColor;
    double blurX = 0, blurY = 0, angle = 0, distance = 0, strength = 0;
    bool inner = false, knockout = false, compositeSource = false, onTop = false;
    int passes = 1;
    bool operator==(const BevelFilter&) const = default;
};

// Gradient glow and gradient bevel share one layout.
struct GradientFilter {
    bool bevel = false;  // false: gradient glow
    std::vector<GradientStop> stops;
    double blurX = 0, blurY = 0, angle = 0, distance = 0, strength = 0;
    bool inner = false, knockout = false, compositeSource = false, onTop = false;
    int passes = 1;
    bool operator==(const GradientFilter&) const = default;
};

struct ConvolutionFilter {
    int columns = 0, rows = 0;
    float divisor = 1, bias = 0;
    std::vector<float> matrix;  // rows * columns, row by row
    Rgba defaultColor;
    bool clamp = false, preserveAlpha = false;
    bool operator==(const ConvolutionFilter&) const = default;
};

struct ColorMatrixFilter {
    std::array<float, 20> matrix{};  // 4 rows of 5: r, g, b, a, offset
    bool operator==(const ColorMatrixFilter&) const = default;
};

// A script's DisplacementMapFilter; no tag stores one. Its map is a bitmap the script made,
// shared, so that what is drawn into the bitmap later shows too.
struct DisplacementMapFilter {
    class Map {
      public:
        virtual ~Map() = default;
        // Sides in pixels (none once the bitmap is gone), and a pixel's straight ARGB.
        virtual int width() const = 0;
        virtual int height() const = 0;
        virtual std::uint32_t argb(int x, int y) const = 0;
    };
    enum class Mode : std::uint8_t { Wrap, Clamp, Ignore, Color };
    std::shared_ptr<const Map> map;
    double mapX = 0, mapY = 0;                // the map's corner, in the object's pixels
    unsigned componentX = 0, componentY = 0;  // a channel bit: red 1, green 2, blue 4, alpha 8
    double scaleX = 0, scaleY = 0;
    Mode mode = Mode::Wrap;
    Rgba color{0, 0, 0, 0};  // what comes from off the object, in the colour mode
    bool operator==(const DisplacementMapFilter&) const = default;
};

using Filter = std::variant<DropShadowFilter, BlurFilter, GlowFilter, BevelFilter, GradientFilter,
                            ConvolutionFilter, ColorMatrixFilter, DisplacementMapFilter>;

enum class BlendMode : std::uint8_t {
    Normal = 1,
    Layer = 2,
    Multiply = 3,
    Screen = 4,
    Lighten = 5,
    Darken = 6,
    Difference = 7,
    Add = 8,
    Subtract = 9,
    Invert = 10,
    Alpha = 11,
    Erase = 12,
    Overlay = 13,
    HardLight = 14,
};

}  // namespace swf
