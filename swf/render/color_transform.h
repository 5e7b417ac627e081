#pragma once

// Colour transforms as placements carry them: each channel is multiplied, then offset, then
// clamped to 0..255. Offsets are in channel units (0..255), multipliers 1.0 for unchanged.

#include <QColor>
#include <QImage>
#include <QRgb>
#include <array>

namespace swf::render {

struct ColorTransform {
    // Red, green, blue, alpha.
    std::array<double, 4> multiply{1, 1, 1, 1};
    std::array<double, 4> add{0, 0, 0, 0};

    // From the stored form: multipliers in 8.8 fixed point (256 = unchanged).
    static ColorTransform fromFixed(const std::array<int, 4>& multiply256,
                                    const std::array<int, 4>& add);

    bool isIdentity() const;
    // True when only alpha is scaled, which painter opacity can do without touching colours.
    bool onlyScalesAlpha() const;

    // This transform applied after `inner` (the transform of a parent wrapped around its child's).
    ColorTransform after(const ColorTransform& inner) const;

    QColor apply(const QColor& straight) const;
    QRgb applyStraight(QRgb straight) const;
    QRgb applyPremultiplied(QRgb premultiplied) const;
    // A copy of a premultiplied image with every pixel transformed.
    QImage apply(const QImage& image) const;

    friend bool operator==(const ColorTransform&, const ColorTransform&) = default;
};

}  // namespace swf::render
