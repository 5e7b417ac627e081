#pragma once

// The bitmap filters of placements, applied to a premultiplied layer that already has room
// around the object for what the filter spreads (see filterMargin).

#include <QColor>
#include <QImage>
#include <array>
#include <vector>

namespace swf::render {

// Box blur: each pass averages over a window of blurX by blurY pixels; three passes come close
// to a Gaussian.
struct BlurParams {
    double blurX = 4, blurY = 4;
    int passes = 1;
};

// Drop shadow and glow share one recipe; a glow is a shadow at distance zero.
struct ShadowParams {
    QColor color = Qt::black;
    double blurX = 4, blurY = 4;
    double angle = 0.785398;  // radians
    double distance = 4;      // pixels
    double strength = 1;
    int passes = 1;
    bool inner = false;
    bool knockout = false;
    bool hideObject = false;  // draw the shadow alone
    // Gradient glows: 256 straight colours by coverage (0 none, 255 full); `color` unused.
    std::vector<QRgb> gradient;
};

// A bevel: a shadow and a highlight thrown from opposite sides, inside the object (inner), outside
// it (outer), or both (full).
struct BevelParams {
    QColor shadowColor = Qt::black, highlightColor = Qt::white;
    double blurX = 4, blurY = 4;
    double angle = 0.785398;  // radians, the direction the shadow falls
    double distance = 4;
    double strength = 1;
    int passes = 1;
    enum class Placement { Inner, Outer, Full } placement = Placement::Inner;
    bool knockout = false;
    // Gradient bevels: 256 straight colours from the full highlight (0) through no edge (128) to
    // the full shadow (255); the two colours above are then unused.
    std::vector<QRgb> gradient;
};

// A convolution over straight colours: columns x rows weights, row by row, centred on the pixel.
struct ConvolutionParams {
    int columns = 1, rows = 1;
    std::vector<float> weights{1};
    double divisor = 1, bias = 0;
    QRgb outside = 0;  // what lies past the edges, unless they are clamped
    bool clamp = true, preserveAlpha = false;
};
// The format's widest kernel side; what a kernel costs is bounded by the filter budget.
constexpr int kMaxKernelSide = 255;

// Twenty numbers, four rows of (r, g, b, a, offset) over straight colours, offsets in 0..255.
using ColorMatrix = std::array<float, 20>;

// How many pixels the filter can reach beyond the object on each side.
int filterMargin(const BlurParams& f);
int filterMargin(const ShadowParams& f);
int filterMargin(const BevelParams& f);

QImage applyBlur(const QImage& layer, const BlurParams& f);
QImage applyShadow(const QImage& layer, const ShadowParams& f);
QImage applyBevel(const QImage& layer, const BevelParams& f);
QImage applyConvolution(const QImage& layer, const ConvolutionParams& f);
QImage applyColorMatrix(const QImage& layer, const ColorMatrix& m);

}  // namespace swf::render
