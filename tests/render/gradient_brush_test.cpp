#include "swf/render/gradient_brush.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "swf/render/color_transform.h"

namespace swf::render {
namespace {

// Paints a 200x20 strip with the gradient square mapped onto x 50..150 (centred at 100, 10).
QImage paintStrip(GradientSpec desc, const ColorTransform* cx = nullptr) {
    desc.matrix = QTransform::fromScale(50 / kGradientSquareHalf, 50 / kGradientSquareHalf) *
                  QTransform::fromTranslate(100, 10);
    QImage image(200, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(image.rect(), makeGradientBrush(desc, cx));
    return image;
}

GradientSpec blackToWhite(GradientSpec::Kind kind, GradientSpec::Spread spread) {
    GradientSpec desc;
    desc.kind = kind;
    desc.spread = spread;
    desc.stops = {{0, Qt::black}, {255, Qt::white}};
    return desc;
}

int grey(const QImage& image, int x) {
    return qRed(image.pixel(x, 10));
}

TEST(GradientBrush, LinearSpreadsSampledAtKnownPoints) {
    using K = GradientSpec::Kind;
    using S = GradientSpec::Spread;
    const QImage pad = paintStrip(blackToWhite(K::Linear, S::Pad));
    EXPECT_NEAR(grey(pad, 50), 0, 4);
    EXPECT_NEAR(grey(pad, 100), 128, 4);
    EXPECT_NEAR(grey(pad, 149), 255, 4);
    EXPECT_NEAR(grey(pad, 10), 0, 1);     // padded with the first stop
    EXPECT_NEAR(grey(pad, 190), 255, 1);  // and the last
    const QImage reflect = paintStrip(blackToWhite(K::Linear, S::Reflect));
    EXPECT_NEAR(grey(reflect, 175), 191, 6);  // a quarter of the way back down
    EXPECT_NEAR(grey(reflect, 25), 64, 6);
    const QImage repeat = paintStrip(blackToWhite(K::Linear, S::Repeat));
    EXPECT_NEAR(grey(repeat, 175), 64, 6);  // a quarter into the next round
    EXPECT_NEAR(grey(repeat, 25), 191, 6);
}

TEST(GradientBrush, RadialAndFocal) {
    using K = GradientSpec::Kind;
    const QImage radial = paintStrip(blackToWhite(K::Radial, GradientSpec::Spread::Pad));
    EXPECT_NEAR(grey(radial, 100), 0, 4);
    EXPECT_NEAR(grey(radial, 125), 128, 6);
    EXPECT_NEAR(grey(radial, 75), 128, 6);
    EXPECT_NEAR(grey(radial, 160), 255, 1);
    GradientSpec focal = blackToWhite(K::Focal, GradientSpec::Spread::Pad);
    focal.focalPoint = 0.5;
    const QImage f = paintStrip(focal);
    EXPECT_NEAR(grey(f, 125), 0, 6);       // the focus is half-way to the right edge
    EXPECT_LT(grey(f, 140), grey(f, 60));  // and the ring is closer on that side
}

TEST(GradientBrush, StopsInterpolationAndColourTransform) {
    GradientSpec three;
    three.stops = {{0, Qt::red}, {64, Qt::green}, {255, Qt::blue}};
    const QImage image = paintStrip(three);
    EXPECT_GT(qGreen(image.pixel(75, 10)), 230);  // ratio 64 sits a quarter in
    EXPECT_GT(qBlue(image.pixel(149, 10)), 240);

    GradientSpec linear = blackToWhite(GradientSpec::Kind::Linear, GradientSpec::Spread::Pad);
    linear.interpolation = GradientSpec::Interpolation::LinearRgb;
    // Half-way in linear light is brighter than half-way in sRGB values: 0.5 -> 188.
    EXPECT_NEAR(grey(paintStrip(linear), 100), 188, 6);

    const auto halfRed = ColorTransform::fromFixed({128, 0, 0, 256}, {0, 0, 0, 0});
    const QImage tinted =
        paintStrip(blackToWhite(GradientSpec::Kind::Linear, GradientSpec::Spread::Pad), &halfRed);
    EXPECT_NEAR(qRed(tinted.pixel(190, 10)), 127, 2);
    EXPECT_EQ(qGreen(tinted.pixel(190, 10)), 0);

    GradientSpec many;
    for (int i = 0; i < 20; ++i) many.stops.push_back({i * 13, i < 15 ? Qt::black : Qt::white});
    EXPECT_NEAR(grey(paintStrip(many), 190), 0, 1);  // stops past the fifteenth are ignored
}

}  // namespace
}  // namespace swf::render
