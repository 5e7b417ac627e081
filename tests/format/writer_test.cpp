/*
 * Checks the bytes that the test writer produces, on which the parser tests build: the bit width
 * chosen for signed values and the header of an empty movie.
 */
#include <gtest/gtest.h>

#include "swf_writer.h"

namespace swf::testing {
namespace {

TEST(SwfWriter, SignedBitWidthsCoverTheirLimits) {
    struct Case {
        std::int32_t value;
        int bits;
    };
    // The sign takes one bit, so 1 needs two (01) while -1 fits in a single 1.
    for (auto c : {Case{0, 0}, Case{1, 2}, Case{-1, 1}, Case{-2, 2}, Case{127, 8}, Case{-128, 8},
                   Case{128, 9}}) {
        EXPECT_EQ(bitsForSigned(c.value), c.bits) << c.value;
    }
}

TEST(SwfWriter, HeaderOfAnEmptyMovie) {
    // 200 needs 8 bits plus a sign, hence the 9-bit fields checked below.
    Bytes b = MovieBuilder().version(6).stage({0, 200, 0, 100}).frameRate(12.5).build();
    ASSERT_GE(b.size(), 8u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "FWS");
    EXPECT_EQ(b[3], 6);
    std::uint32_t len = b[4] | (b[5] << 8) | (b[6] << 16) | (b[7] << 24);
    EXPECT_EQ(len, b.size());
    // Rect of 9-bit fields: 5 + 36 bits = 6 bytes, then 8.8 rate 12.5 = 0x80 0x0c.
    EXPECT_EQ(b[8] >> 3, 9);
    EXPECT_EQ(b[14], 0x80);
    EXPECT_EQ(b[15], 0x0c);
}

}  // namespace
}  // namespace swf::testing
