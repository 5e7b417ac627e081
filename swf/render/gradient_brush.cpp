#include "swf/render/gradient_brush.h"

#include <QGradient>
#include <algorithm>
#include <cmath>

#include "swf/render/color_transform.h"

namespace swf::render {

namespace {

double toLinear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double toSrgb(double c) {
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

QColor mixLinear(const QColor& a, const QColor& b, double t) {
    auto mix = [t](double x, double y) {
        return toSrgb(toLinear(x) + (toLinear(y) - toLinear(x)) * t);
    };
    return QColor::fromRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())),
                            float(mix(a.blueF(), b.blueF())),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// The painter mixes stops in sRGB; mixing in linear light is approached by putting extra stops
// between the given ones.
constexpr int kLinearRgbSteps = 8;

QGradientStops qtStops(const GradientSpec& desc, const ColorTransform* cx) {
    std::vector<GradientStop> stops(
        desc.stops.begin(),
        desc.stops.begin() + std::min<std::size_t>(desc.stops.size(), kMaxGradientStops));
    for (auto& s : stops) {
        s.ratio = std::clamp(s.ratio, 0, 255);
        if (cx) s.color = cx->apply(s.color);
    }
    // Ratios must not go backwards; a stop that does is moved up to the one before it.
    for (std::size_t i = 1; i < stops.size(); ++i)
        stops[i].ratio = std::max(stops[i].ratio, stops[i - 1].ratio);

    QGradientStops out;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const double at = stops[i].ratio / 255.0;
        if (desc.interpolation == GradientSpec::Interpolation::LinearRgb && i > 0 &&
            stops[i].ratio > stops[i - 1].ratio) {
            const double from = stops[i - 1].ratio / 255.0;
            for (int k = 1; k < kLinearRgbSteps; ++k) {
                const double t = double(k) / kLinearRgbSteps;
                out.append(
                    {from + (at - from) * t, mixLinear(stops[i - 1].color, stops[i].color, t)});
            }
        }
        // Two stops at one position make a hard edge; Qt keeps the later one only if the
        // position differs, so the second is nudged by a hair.
        double pos = at;
        if (!out.isEmpty() && pos <= out.back().first) pos = std::min(1.0, out.back().first + 1e-6);
        out.append({pos, stops[i].color});
    }
    if (out.isEmpty()) out.append({0.0, QColor(Qt::transparent)});
    return out;
}

}  // namespace

QBrush makeGradientBrush(const GradientSpec& desc, const ColorTransform* cx) {
    const double r = kGradientSquareHalf;
    QGradient gradient;
    switch (desc.kind) {
        case GradientSpec::Kind::Linear:
            gradient = QLinearGradient(-r, 0, r, 0);
            break;
        case GradientSpec::Kind::Radial:
            gradient = QRadialGradient(0, 0, r);
            break;
        case GradientSpec::Kind::Focal: {
            const double focal = std::clamp(desc.focalPoint, -0.98, 0.98) * r;
            gradient = QRadialGradient(QPointF(0, 0), r, QPointF(focal, 0));
            break;
        }
    }
    switch (desc.spread) {
        case GradientSpec::Spread::Pad:
            gradient.setSpread(QGradient::PadSpread);
            break;
        case GradientSpec::Spread::Reflect:
            gradient.setSpread(QGradient::ReflectSpread);
            break;
        case GradientSpec::Spread::Repeat:
            gradient.setSpread(QGradient::RepeatSpread);
            break;
    }
    gradient.setStops(qtStops(desc, cx));
    QBrush brush(gradient);
    brush.setTransform(desc.matrix);
    return brush;
}

}  // namespace swf::render
