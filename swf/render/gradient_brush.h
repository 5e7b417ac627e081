#pragma once

// Gradient fills as brushes. A gradient is defined in a square from -16384 to 16384 twips on
// both axes; the fill's matrix maps that square onto the shape.

#include <QBrush>
#include <QColor>
#include <QTransform>
#include <vector>

namespace swf::render {

struct ColorTransform;

struct GradientStop {
    int ratio = 0;  // 0..255 along the gradient
    QColor color;   // straight alpha
};

struct GradientSpec {
    enum class Kind { Linear, Radial, Focal };
    enum class Spread { Pad, Reflect, Repeat };
    enum class Interpolation { Rgb, LinearRgb };

    Kind kind = Kind::Linear;
    Spread spread = Spread::Pad;
    Interpolation interpolation = Interpolation::Rgb;
    double focalPoint = 0;            // -1..1 along the x axis, focal gradients only
    std::vector<GradientStop> stops;  // at most 15 are used
    QTransform matrix;                // gradient square to shape coordinates
};

constexpr int kMaxGradientStops = 15;
constexpr double kGradientSquareHalf = 16384.0;

// A brush whose transform places the gradient in shape coordinates. The colour transform, when
// given, is applied to every stop.
QBrush makeGradientBrush(const GradientSpec& desc, const ColorTransform* cx = nullptr);

}  // namespace swf::render
