#include "swf/video/block_filter.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace swf::video {

namespace {

constexpr int kBlock = 8;

// The filter's strength for each quantizer (H.263 Annex J, table J.2).
constexpr int kStrength[32] = {0, 1, 1, 2, 2, 3, 3, 4,  4,  4,  5,  5,  6,  6,  7,  7,
                               7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12};

int clamp255(int v) {
    return std::clamp(v, 0, 255);
}

// Steps up to the strength are smoothed fully, larger ones less, and those past twice the
// strength (an edge of the picture itself) not at all.
int ramp(int d, int strength) {
    const int m = std::max(0, std::abs(d) - std::max(0, 2 * (std::abs(d) - strength)));
    return d < 0 ? -m : m;
}

// Pixels a, b | c, d across one block edge, one colour channel at a time.
void filterEdge(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d,
                int strength) {
    // Most edges of most pictures have no step: nothing moves.
    if (b == c && a == b && c == d) return;
    std::uint32_t out[4] = {a & 0xFF000000u, b & 0xFF000000u, c & 0xFF000000u, d & 0xFF000000u};
    for (int shift = 0; shift < 24; shift += 8) {
        const int A = int(a >> shift & 0xFF), B = int(b >> shift & 0xFF);
        const int C = int(c >> shift & 0xFF), D = int(d >> shift & 0xFF);
        const int d1 = ramp((A - 4 * B + 4 * C - D) / 8, strength);
        const int limit = std::abs(d1 / 2);
        const int d2 = std::clamp((A - D) / 4, -limit, limit);
        const int values[4] = {A - d2, clamp255(B + d1), clamp255(C - d1), D + d2};
        for (int i = 0; i < 4; ++i) {
            const int alpha = int(out[i] >> 24);
            out[i] |= std::uint32_t(std::min(clamp255(values[i]), alpha)) << shift;
        }
    }
    a = out[0];
    b = out[1];
    c = out[2];
    d = out[3];
}

}  // namespace

void deblockPicture(Picture& p, int quantizer, int scale) {
    const int strength = kStrength[std::clamp(quantizer, 1, 31)] * std::clamp(scale, 1, 4);
    const auto at = [&](int x, int y) -> std::uint32_t& {
        return p.pixels[std::size_t(y) * std::size_t(p.stride) + std::size_t(x)];
    };
    // Edges across rows first, then across columns, as the codec's own filter orders them.
    for (int y = kBlock; y + 1 < p.height; y += kBlock)
        for (int x = 0; x < p.width; ++x)
            filterEdge(at(x, y - 2), at(x, y - 1), at(x, y), at(x, y + 1), strength);
    for (int y = 0; y < p.height; ++y)
        for (int x = kBlock; x + 1 < p.width; x += kBlock)
            filterEdge(at(x - 2, y), at(x - 1, y), at(x, y), at(x + 1, y), strength);
}

void deringPicture(Picture& p, int quantizer, Deringing deringing) {
    if (deringing == Deringing::None || p.width < 3 || p.height < 3) return;
    const int threshold =
        kStrength[std::clamp(quantizer, 1, 31)] * (deringing == Deringing::Better ? 2 : 1);
    const std::vector<std::uint32_t> source = p.pixels;
    const auto at = [&](int x, int y) {
        return source[std::size_t(y) * std::size_t(p.stride) + std::size_t(x)];
    };
    constexpr int kWeights[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    for (int y = 1; y + 1 < p.height; ++y)
        for (int x = 1; x + 1 < p.width; ++x) {
            const std::uint32_t centre = at(x, y);
            const int alpha = int(centre >> 24);
            std::uint32_t out = centre & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                int low = 255, high = 0, sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int v = int(at(x + dx, y + dy) >> shift & 0xFF);
                        low = std::min(low, v);
                        high = std::max(high, v);
                        sum += v * kWeights[dy + 1][dx + 1];
                    }
                const int v =
                    high - low <= threshold ? (sum + 8) / 16 : int(centre >> shift & 0xFF);
                out |= std::uint32_t(std::min(v, alpha)) << shift;
            }
            p.pixels[std::size_t(y) * std::size_t(p.stride) + std::size_t(x)] = out;
        }
}

void filterPicture(Picture& p, int quantizer, const PictureFilters& filters) {
    if (filters.edgeStrength > 0) deblockPicture(p, quantizer, filters.edgeStrength);
    deringPicture(p, quantizer, filters.deringing);
}

}  // namespace swf::video
