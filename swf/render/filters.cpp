#include "swf/render/filters.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace swf::render {

namespace {

constexpr int kMaxPasses = 15;
constexpr int kMaxWindow = 255;

int windowFor(double blur) {
    return std::clamp(int(std::lround(blur)), 1, kMaxWindow);
}

// One box pass over `count` samples spaced `step` bytes apart; samples past either end read as
// `outside`. The samples are copied with that padding on both sides, so the sliding sum needs
// no bounds checks.
void boxLine(std::uint8_t* line, int count, std::ptrdiff_t step, int window, int outside,
             std::vector<int>& scratch) {
    const int left = window / 2;
    scratch.assign(std::size_t(count) + std::size_t(window), outside);
    int* padded = scratch.data();  // padded[k] is sample k - left
    for (int i = 0; i < count; ++i) padded[left + i] = line[i * step];
    long sum = 0;
    for (int k = 0; k < window; ++k) sum += padded[k];
    for (int i = 0; i < count; ++i) {
        line[i * step] = std::uint8_t((sum + window / 2) / window);
        sum += padded[i + window] - padded[i];
    }
}

// One box pass down the columns of interleaved 8-bit rows. Whole rows are added to and taken
// from running column sums, so memory is read row by row rather than a column at a time.
void boxColumns(std::uint8_t* data, int height, std::ptrdiff_t stride, std::size_t rowBytes,
                int window, int outside, std::vector<int>& sums, std::vector<std::uint8_t>& copy) {
    copy.resize(rowBytes * std::size_t(height));
    for (int y = 0; y < height; ++y)
        std::copy_n(data + y * stride, rowBytes, copy.data() + rowBytes * std::size_t(y));
    const int left = window / 2, right = window - 1 - left;
    auto addRow = [&](int y, int sign) {
        if (y < 0 || y >= height) {
            for (int& s : sums) s += sign * outside;
            return;
        }
        const std::uint8_t* row = copy.data() + rowBytes * std::size_t(y);
        for (std::size_t i = 0; i < rowBytes; ++i) sums[i] += sign * row[i];
    };
    sums.assign(rowBytes, 0);
    for (int j = -left; j <= right; ++j) addRow(j, 1);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = data + y * stride;
        for (std::size_t i = 0; i < rowBytes; ++i)
            out[i] = std::uint8_t((sums[i] + window / 2) / window);
        addRow(y + right + 1, 1);
        addRow(y - left, -1);
    }
}

// Box-blurs interleaved 8-bit channels in place.
void boxBlur(std::uint8_t* data, int width, int height, std::ptrdiff_t stride, int channels,
             double blurX, double blurY, int passes, int outside) {
    const int wx = windowFor(blurX), wy = windowFor(blurY);
    std::vector<int> scratch;
    std::vector<std::uint8_t> copy;
    passes = std::clamp(passes, 1, kMaxPasses);
    for (int pass = 0; pass < passes; ++pass) {
        if (wx > 1)
            for (int y = 0; y < height; ++y)
                for (int c = 0; c < channels; ++c)
                    boxLine(data + y * stride + c, width, channels, wx, outside, scratch);
        if (wy > 1)
            boxColumns(data, height, stride, std::size_t(width) * channels, wy, outside, scratch,
                       copy);
    }
}

int blurReach(double blurX, double blurY, int passes) {
    const int window = std::max(windowFor(blurX), windowFor(blurY));
    return (window / 2 + 1) * std::clamp(passes, 1, kMaxPasses);
}

}  // namespace

int filterMargin(const BlurParams& f) {
    return blurReach(f.blurX, f.blurY, f.passes);
}

int filterMargin(const ShadowParams& f) {
    if (f.inner) return 0;
    return blurReach(f.blurX, f.blurY, f.passes) + int(std::ceil(std::abs(f.distance)));
}

int filterMargin(const BevelParams& f) {
    if (f.placement == BevelParams::Placement::Inner) return 0;
    return blurReach(f.blurX, f.blurY, f.passes) + int(std::ceil(std::abs(f.distance)));
}

namespace {

// A gradient bevel colours each pixel by how much more of the object's blurred alpha lies on its
// lit side than on its shaded one: the object moved against the light and with it, compared.
QImage applyGradientBevel(const QImage& src, const BevelParams& f) {
    const int w = src.width(), h = src.height();
    std::vector<std::uint8_t> cover(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < w; ++x) cover[std::size_t(y) * w + x] = std::uint8_t(qAlpha(row[x]));
    }
    boxBlur(cover.data(), w, h, w, 1, f.blurX, f.blurY, f.passes, 0);
    const int dx = int(std::lround(std::cos(f.angle) * f.distance));
    const int dy = int(std::lround(std::sin(f.angle) * f.distance));
    auto coverAt = [&](int x, int y) -> int {
        return x < 0 || y < 0 || x >= w || y >= h ? 0 : cover[std::size_t(y) * w + x];
    };
    const double strength = std::max(0.0, f.strength);
    QImage bevel(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(bevel.scanLine(y));
        const auto* own = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // Positive where the object lies towards the light: the highlight's side.
            const double lit = std::clamp(
                (coverAt(x + dx, y + dy) - coverAt(x - dx, y - dy)) * strength / 255.0, -1.0, 1.0);
            const QRgb c = f.gradient[std::size_t(std::lround(127.5 - lit * 127.5))];
            double a = qAlpha(c) / 255.0;
            const double inside = qAlpha(own[x]) / 255.0;
            if (f.placement == BevelParams::Placement::Inner) a *= inside;
            if (f.placement == BevelParams::Placement::Outer) a *= 1 - inside;
            row[x] = qPremultiply(qRgba(qRed(c), qGreen(c), qBlue(c), int(std::lround(a * 255))));
        }
    }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    if (f.placement == BevelParams::Placement::Outer) {
        p.drawImage(0, 0, bevel);
        if (!f.knockout) p.drawImage(0, 0, src);
    } else {
        if (!f.knockout) p.drawImage(0, 0, src);
        p.drawImage(0, 0, bevel);
    }
    return out;
}

}  // namespace

QImage applyBevel(const QImage& layer, const BevelParams& f) {
    const QImage src = layer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (f.gradient.size() == 256) {
        if (src.isNull() || src.width() == 0 || src.height() == 0) return src;
        return applyGradientBevel(src, f);
    }
    auto side = [&](const QColor& color, double angle, bool inner) {
        ShadowParams s;
        s.color = color;
        s.blurX = f.blurX;
        s.blurY = f.blurY;
        s.angle = angle;
        s.distance = f.distance;
        s.strength = f.strength;
        s.passes = f.passes;
        s.inner = inner;
        s.knockout = !inner;  // outside the object only
        s.hideObject = true;
        return applyShadow(src, s);
    };
    const bool inner = f.placement != BevelParams::Placement::Outer;
    const bool outer = f.placement != BevelParams::Placement::Inner;
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    if (outer) {
        p.drawImage(0, 0, side(f.shadowColor, f.angle, false));
        p.drawImage(0, 0, side(f.highlightColor, f.angle + M_PI, false));
    }
    if (!f.knockout) p.drawImage(0, 0, src);
    if (inner) {
        // The shadow shows on the side facing away from the light, the highlight opposite.
        p.drawImage(0, 0, side(f.shadowColor, f.angle + M_PI, true));
        p.drawImage(0, 0, side(f.highlightColor, f.angle, true));
    }
    return out;
}

QImage applyBlur(const QImage& layer, const BlurParams& f) {
    QImage out = layer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    boxBlur(out.bits(), out.width(), out.height(), out.bytesPerLine(), 4, f.blurX, f.blurY,
            f.passes, 0);
    return out;
}

QImage applyShadow(const QImage& layer, const ShadowParams& f) {
    const QImage src = layer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = src.width(), h = src.height();
    if (w == 0 || h == 0) return src;
    const int dx = int(std::lround(std::cos(f.angle) * f.distance));
    const int dy = int(std::lround(std::sin(f.angle) * f.distance));

    // The shadow's coverage: the object's alpha moved by the offset (for an inner shadow the
    // alpha of everything outside the object), blurred, then scaled by the strength.
    const int outside = f.inner ? 255 : 0;
    std::vector<std::uint8_t> cover(std::size_t(w) * h, std::uint8_t(outside));
    for (int y = 0; y < h; ++y) {
        const int sy = y - dy;
        if (sy < 0 || sy >= h) continue;
        const auto* row = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
        for (int x = 0; x < w; ++x) {
            const int sx = x - dx;
            if (sx < 0 || sx >= w) continue;
            const int a = qAlpha(row[sx]);
            cover[std::size_t(y) * w + x] = std::uint8_t(f.inner ? 255 - a : a);
        }
    }
    boxBlur(cover.data(), w, h, w, 1, f.blurX, f.blurY, f.passes, outside);

    const QRgb color = f.color.rgba();
    QImage shadow(w, h, QImage::Format_ARGB32_Premultiplied);
    const double strength = std::max(0.0, f.strength);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        const auto* own = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            double a = std::min(255.0, cover[std::size_t(y) * w + x] * strength) / 255.0;
            QRgb c = color;
            if (!f.gradient.empty()) {
                // A gradient glow colours each pixel by its coverage, alpha included.
                c = f.gradient[std::size_t(std::lround(a * 255))];
                a = 1.0;
            }
            a *= qAlpha(c) / 255.0;
            if (f.inner) a *= qAlpha(own[x]) / 255.0;  // inner shadows stay inside the object
            row[x] = qPremultiply(qRgba(qRed(c), qGreen(c), qBlue(c), int(std::lround(a * 255))));
        }
    }

    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    if (f.inner) {
        if (!f.knockout && !f.hideObject) p.drawImage(0, 0, src);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawImage(0, 0, shadow);
    } else {
        p.drawImage(0, 0, shadow);
        if (f.knockout) {
            p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            p.drawImage(0, 0, src);
        } else if (!f.hideObject) {
            p.drawImage(0, 0, src);
        }
    }
    return out;
}

QImage applyConvolution(const QImage& layer, const ConvolutionParams& f) {
    const QImage src = layer.convertToFormat(QImage::Format_ARGB32);  // straight colours
    const int w = src.width(), h = src.height();
    const int cols = std::clamp(f.columns, 1, kMaxKernelSide);
    const int rows = std::clamp(f.rows, 1, kMaxKernelSide);
    if (w == 0 || h == 0 || f.weights.size() < std::size_t(cols) * rows) return layer;
    // Only the weights that count are read: large kernels are mostly zeros.
    struct Tap {
        int dx, dy;
        double k;
    };
    std::vector<Tap> taps;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i)
            if (const float k = f.weights[std::size_t(j) * cols + i]; k != 0 && std::isfinite(k))
                taps.push_back({i - cols / 2, j - rows / 2, k});
    const double divisor = f.divisor == 0 || !std::isfinite(f.divisor) ? 1.0 : f.divisor;
    QImage out(w, h, QImage::Format_ARGB32);
    if (out.isNull()) return layer;
    auto sample = [&](int x, int y) -> QRgb {
        if (x < 0 || y < 0 || x >= w || y >= h) {
            if (!f.clamp) return f.outside;
            x = std::clamp(x, 0, w - 1);
            y = std::clamp(y, 0, h - 1);
        }
        return reinterpret_cast<const QRgb*>(src.constScanLine(y))[x];
    };
    auto channel = [&](double v) {
        return int(std::clamp(std::lround(v / divisor + f.bias), 0L, 255L));
    };
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            double sum[4] = {0, 0, 0, 0};
            for (const Tap& t : taps) {
                const QRgb c = sample(x + t.dx, y + t.dy);
                sum[0] += t.k * qRed(c);
                sum[1] += t.k * qGreen(c);
                sum[2] += t.k * qBlue(c);
                sum[3] += t.k * qAlpha(c);
            }
            const int a = f.preserveAlpha ? qAlpha(sample(x, y)) : channel(sum[3]);
            row[x] = qRgba(channel(sum[0]), channel(sum[1]), channel(sum[2]), a);
        }
    }
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage applyColorMatrix(const QImage& layer, const ColorMatrix& m) {
    QImage out = layer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = qUnpremultiply(row[x]);
            const double in[4] = {double(qRed(c)), double(qGreen(c)), double(qBlue(c)),
                                  double(qAlpha(c))};
            int res[4];
            for (int r = 0; r < 4; ++r) {
                const float* k = &m[r * 5];
                const double v = k[0] * in[0] + k[1] * in[1] + k[2] * in[2] + k[3] * in[3] + k[4];
                res[r] = int(std::clamp(std::lround(v), 0L, 255L));
            }
            row[x] = qPremultiply(qRgba(res[0], res[1], res[2], res[3]));
        }
    }
    return out;
}

}  // namespace swf::render
