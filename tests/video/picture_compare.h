#pragma once

// How far a decoded or drawn picture is from ffmpeg's own decode of the same frame. Colours
// are converted from the codec's YUV on both sides, so a little difference is allowed; the
// neighbouring frames of ffmpeg's test pattern differ by a mean of about 1 and at worst 25, a
// shifted picture or a colour mix-up by far more.

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "swf/video/picture.h"

namespace swf::testing {

struct Difference {
    double mean = 255;  // mean absolute difference per channel
    int worst = 255;    // largest difference of any channel
    bool sizeDiffers = true;
    bool closeEnough() const { return !sizeDiffers && mean <= 0.25 && worst <= 12; }
};

inline std::ostream& operator<<(std::ostream& out, const Difference& d) {
    if (d.sizeDiffers) return out << "(sizes differ)";
    return out << "(mean " << d.mean << ", worst " << d.worst << ")";
}

// `image` against RGB rows of width x height; `at` places the reference inside the image.
inline Difference compareRgb(const QImage& image, const std::vector<std::uint8_t>& rgb, int width,
                             int height, QPoint at = {}) {
    Difference d;
    if (image.width() < at.x() + width || image.height() < at.y() + height ||
        rgb.size() != std::size_t(width) * height * 3)
        return d;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    std::int64_t total = 0;
    d.worst = 0;
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(at.y() + y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = line[at.x() + x];
            const std::uint8_t* r = &rgb[(std::size_t(y) * width + x) * 3];
            for (int c = 0; c < 3; ++c) {
                const int ours = c == 0 ? qRed(p) : c == 1 ? qGreen(p) : qBlue(p);
                const int diff = std::abs(ours - int(r[c]));
                total += diff;
                d.worst = std::max(d.worst, diff);
            }
        }
    }
    d.sizeDiffers = false;
    d.mean = double(total) / (double(width) * height * 3);
    return d;
}

inline QImage toImage(const video::Picture& p) {
    QImage image(p.width, p.height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < p.height; ++y)
        std::copy_n(&p.pixels[std::size_t(y) * p.stride], p.width,
                    reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
    return image;
}

}  // namespace swf::testing
