#include "vp6_writer.h"

#include <stdexcept>

namespace swf::testing {

namespace {

int macroblocks(int pixels) {
    return (pixels + 15) / 16;
}

}  // namespace

Bytes vp6KeyFrame(const Vp6Frame& f) {
    const int rows = macroblocks(f.height), cols = macroblocks(f.width);
    if (rows < 1 || cols < 1 || rows > 255 || cols > 255 || f.quantizer < 0 || f.quantizer > 63)
        throw std::invalid_argument("VP6 frame size or quantizer out of range");
    // The first partition's zeros cover the header fields and every probability's "no update"
    // flag, the second's every block's coefficients, with room to spare: the decoder may read
    // a few bytes ahead of the last bit it uses.
    const std::size_t first = 1024, second = 64 * std::size_t(rows * cols) + 64;
    const std::size_t header = 8;
    Bytes out;
    out.push_back(std::uint8_t(f.quantizer << 1 | 1));  // key frame, two partitions
    out.push_back(std::uint8_t(6 << 3 | 3 << 1));       // version 6, advanced profile, progressive
    const std::size_t secondAt = header + first;
    out.push_back(std::uint8_t(secondAt >> 8));
    out.push_back(std::uint8_t(secondAt & 0xFF));
    for (int n : {rows, cols, rows, cols}) out.push_back(std::uint8_t(n));
    out.resize(header + first, 0);
    out.resize(header + first + second, f.coefficients);
    return out;
}

Bytes vp6AlphaKeyFrame(const Vp6Frame& colourFrame, const Vp6Frame& alphaFrame) {
    const Bytes colour = vp6KeyFrame(colourFrame), alpha = vp6KeyFrame(alphaFrame);
    Bytes out{std::uint8_t(colour.size() >> 16), std::uint8_t(colour.size() >> 8),
              std::uint8_t(colour.size())};
    out.insert(out.end(), colour.begin(), colour.end());
    out.insert(out.end(), alpha.begin(), alpha.end());
    return out;
}

Bytes vp6FlvPacket(const Vp6Frame& f, const Bytes& coded) {
    const int cropX = macroblocks(f.width) * 16 - f.width;
    const int cropY = macroblocks(f.height) * 16 - f.height;
    Bytes out{std::uint8_t(cropX << 4 | cropY)};
    out.insert(out.end(), coded.begin(), coded.end());
    return out;
}

}  // namespace swf::testing
