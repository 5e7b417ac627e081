#include "swf/render/color_transform.h"

#include <algorithm>
#include <cmath>

namespace swf::render {

namespace {

int channel(double value, double multiply, double add) {
    return int(std::clamp(std::floor(value * multiply + add), 0.0, 255.0));
}

}  // namespace

ColorTransform ColorTransform::fromFixed(const std::array<int, 4>& multiply256,
                                         const std::array<int, 4>& add) {
    ColorTransform t;
    for (int i = 0; i < 4; ++i) {
        t.multiply[i] = multiply256[i] / 256.0;
        t.add[i] = add[i];
    }
    return t;
}

bool ColorTransform::isIdentity() const {
    return multiply == std::array<double, 4>{1, 1, 1, 1} &&
           add == std::array<double, 4>{0, 0, 0, 0};
}

bool ColorTransform::onlyScalesAlpha() const {
    return multiply[0] == 1 && multiply[1] == 1 && multiply[2] == 1 && multiply[3] >= 0 &&
           add == std::array<double, 4>{0, 0, 0, 0};
}

ColorTransform ColorTransform::after(const ColorTransform& inner) const {
    ColorTransform t;
    for (int i = 0; i < 4; ++i) {
        t.multiply[i] = multiply[i] * inner.multiply[i];
        t.add[i] = multiply[i] * inner.add[i] + add[i];
    }
    return t;
}

QRgb ColorTransform::applyStraight(QRgb c) const {
    return qRgba(channel(qRed(c), multiply[0], add[0]), channel(qGreen(c), multiply[1], add[1]),
                 channel(qBlue(c), multiply[2], add[2]), channel(qAlpha(c), multiply[3], add[3]));
}

QColor ColorTransform::apply(const QColor& straight) const {
    return QColor::fromRgba(applyStraight(straight.rgba()));
}

QRgb ColorTransform::applyPremultiplied(QRgb c) const {
    const int a = qAlpha(c);
    if (a == 0 && add == std::array<double, 4>{0, 0, 0, 0}) return 0;
    return qPremultiply(applyStraight(qUnpremultiply(c)));
}

QImage ColorTransform::apply(const QImage& image) const {
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (isIdentity()) return out;
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) row[x] = applyPremultiplied(row[x]);
    }
    return out;
}

}  // namespace swf::render
