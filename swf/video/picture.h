#pragma once

// A decoded video picture: 32-bit pixels, premultiplied ARGB in native byte order (the layout
// of QImage::Format_ARGB32_Premultiplied), each row `stride` pixels apart (rows are padded to
// 64 bytes, as the colour converter works fastest and exactly on whole aligned blocks).

#include <cstdint>
#include <vector>

namespace swf::video {

struct Picture {
    int width = 0, height = 0, stride = 0;
    bool opaque = true;  // no pixel has alpha below 255
    std::vector<std::uint32_t> pixels;

    bool empty() const { return width <= 0 || height <= 0; }
    std::size_t bytes() const { return pixels.size() * sizeof(std::uint32_t); }
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * stride + x]; }
};

}  // namespace swf::video
