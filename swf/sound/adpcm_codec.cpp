#include "swf/sound/adpcm_codec.h"

#include <algorithm>

namespace swf::sound {

namespace {

constexpr int kStepSizes[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Index changes by the code's magnitude, for 2, 3, 4 and 5 bits a code.
constexpr int kIndex2[2] = {-1, 2};
constexpr int kIndex3[4] = {-1, -1, 2, 4};
constexpr int kIndex4[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kIndex5[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
constexpr const int* kIndexTables[4] = {kIndex2, kIndex3, kIndex4, kIndex5};

}  // namespace

void adpcmStep(AdpcmChannel& c, std::uint32_t code, int codeBits) {
    const std::uint32_t signBit = 1u << (codeBits - 1);
    const std::uint32_t magnitude = code & (signBit - 1);
    int stepSize = kStepSizes[c.index];
    // The magnitude's bits add halving steps; half of the smallest one always counts.
    int diff = stepSize >> (codeBits - 1);
    for (std::uint32_t mask = signBit >> 1; mask; mask >>= 1, stepSize >>= 1)
        if (magnitude & mask) diff += stepSize;
    c.sample = std::clamp(c.sample + ((code & signBit) ? -diff : diff), -32768, 32767);
    c.index = std::clamp(c.index + kIndexTables[codeBits - 2][magnitude], 0, 88);
}

}  // namespace swf::sound
