#include "swf/render/displacement_filter.h"

#include <algorithm>
#include <cmath>

namespace swf::render {

namespace {

// A channel of a straight ARGB colour by its bit (red 1, green 2, blue 4, alpha 8); 128, no
// move, for anything else.
int channel(std::uint32_t argb, unsigned component) {
    switch (component) {
        case 1:
            return int(argb >> 16 & 0xff);
        case 2:
            return int(argb >> 8 & 0xff);
        case 4:
            return int(argb & 0xff);
        case 8:
            return int(argb >> 24);
        default:
            return 128;
    }
}

int wrapped(int v, int size) {
    const int m = v % size;
    return m < 0 ? m + size : m;
}

}  // namespace

QImage applyDisplacement(const QImage& layer, const DisplacementParams& f) {
    const DisplacementMapFilter::Map* map = f.map.get();
    const QImage src = layer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = src.width(), h = src.height();
    if (!map || map->width() <= 0 || map->height() <= 0 || w == 0 || h == 0 ||
        !(f.scale > 0 && std::isfinite(f.scale)))
        return src;
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return src;
    auto at = [&](int x, int y) { return reinterpret_cast<const QRgb*>(src.constScanLine(y))[x]; };
    using Mode = DisplacementMapFilter::Mode;
    // Layer pixels per unit of (channel - 128).
    const double perX = f.scaleX / 256 * f.scale, perY = f.scaleY / 256 * f.scale;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const double my = std::floor((y + 0.5 - f.origin.y()) / f.scale - f.mapY);
        for (int x = 0; x < w; ++x) {
            const double mx = std::floor((x + 0.5 - f.origin.x()) / f.scale - f.mapX);
            if (mx < 0 || my < 0 || mx >= map->width() || my >= map->height()) {
                row[x] = at(x, y);
                continue;
            }
            const std::uint32_t m = map->argb(int(mx), int(my));
            const double dx = (channel(m, f.componentX) - 128) * perX;
            const double dy = (channel(m, f.componentY) - 128) * perY;
            const double fx = std::floor(x + dx + 0.5), fy = std::floor(y + dy + 0.5);
            if (fx >= 0 && fy >= 0 && fx < w && fy < h) {
                row[x] = at(int(fx), int(fy));
                continue;
            }
            // Off the layer: bounded before turning into integers.
            const int sx = int(std::clamp(fx, -1e6, 1e6)), sy = int(std::clamp(fy, -1e6, 1e6));
            switch (f.mode) {
                case Mode::Wrap:
                    row[x] = at(wrapped(sx, w), wrapped(sy, h));
                    break;
                case Mode::Clamp:
                    row[x] = at(std::clamp(sx, 0, w - 1), std::clamp(sy, 0, h - 1));
                    break;
                case Mode::Ignore:
                    row[x] = at(x, y);
                    break;
                case Mode::Color:
                    row[x] = f.color;
                    break;
            }
        }
    }
    return out;
}

}  // namespace swf::render
