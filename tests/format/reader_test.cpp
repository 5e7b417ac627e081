/*
 * Checks Reader against bytes made by BitWriter or written out by hand, calling the reads in the
 * order in which the fields were put in, since a read moves the position on. Ending with atEnd or
 * a known last field shows that the fields before it took the right width. Reads and counts that
 * go past the data must throw FormatError.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "swf/format/reader.h"
#include "swf/format/text.h"
#include "swf_writer.h"

namespace swf {
namespace {

using testing::BitWriter;
using testing::Bytes;

TEST(Reader, BitFieldsAtTheirLimits) {
    struct Case {
        std::int32_t value;
        int bits;
    };
    // Zero-bit fields read as 0 without consuming anything; signed fields at their extremes.
    const Case cases[] = {{0, 0},       {0, 1},           {-1, 1},          {1, 2},
                          {-2, 2},      {15, 5},          {-16, 5},         {65535, 17},
                          {-65536, 17}, {0x3FFFFFFF, 31}, {-0x40000000, 31}};
    // The widths before the first 31-bit field add up to 50, so that field begins inside byte 6
    // and is spread over five bytes.
    BitWriter w;
    for (auto c : cases) w.sb(c.value, c.bits);
    w.ub(0x1F, 5);
    Bytes b = w.data();
    Reader r(b);
    for (auto c : cases) EXPECT_EQ(r.sb(c.bits), c.value) << c.bits;
    // Five set bits close the data: if the fields above had taken a bit too many or too few, a
    // different value would appear here.
    EXPECT_EQ(r.ub(5), 0x1Fu);
}

TEST(Reader, HandCheckedFieldKinds) {
    // u16 0x1234, s32 -2, fixed8 1.5, fixed16 -0.5, encoded u32 300 (0xAC 0x02), half 1.0
    const Bytes b = {0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x80, 0x01,
                     0x00, 0x80, 0xFF, 0xFF, 0xAC, 0x02, 0x00, 0x3C};
    Reader r(b);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.s32(), -2);
    // 0x0180 is 384, and 384 / 256 is 1.5. In the next field 0xFFFF8000 is -32768, and -32768 /
    // 65536 is -0.5.
    EXPECT_DOUBLE_EQ(r.fixed8(), 1.5);
    EXPECT_DOUBLE_EQ(r.fixed16(), -0.5);
    // Seven bits per byte, lowest first: 0x2C + (2 << 7) = 44 + 256.
    EXPECT_EQ(r.encodedU32(), 300u);
    EXPECT_FLOAT_EQ(r.f16(), 1.0f);
    EXPECT_TRUE(r.atEnd());
}

TEST(Reader, FloatsAndDoublesRoundTrip) {
    BitWriter w;
    w.f32(3.25f);
    w.f64(-1234.5678);
    w.fb(-1.25, 20);
    Bytes b = w.data();
    Reader r(b);
    EXPECT_FLOAT_EQ(r.f32(), 3.25f);
    EXPECT_DOUBLE_EQ(r.f64(), -1234.5678);
    // -1.25 * 65536 is -81920, a whole number that fits in 20 signed bits, so nothing is rounded.
    EXPECT_DOUBLE_EQ(r.fb(20), -1.25);
}

TEST(Reader, ReadPastTheEndSaysWhere) {
    const Bytes b = {1, 2, 3};
    // The second argument is added to reported offsets: 100 plus the two bytes read gives 102.
    Reader r(b, 100);
    r.u16();
    try {
        r.u16();
        FAIL() << "no error";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Truncated);
        EXPECT_EQ(e.offset(), 102u);
    }
    EXPECT_THROW(r.ub(9), FormatError);
}

TEST(Reader, CountsAreCheckedBeforeAllocation) {
    const Bytes b(10, 0);
    Reader r(b);
    EXPECT_NO_THROW(r.expectItems(5, 2));
    EXPECT_THROW(r.expectItems(6, 2), FormatError);
    // 2^62 items of 8 bytes wrap to 0 in a 64-bit product, so a plain multiplication would let
    // this count through.
    EXPECT_THROW(r.expectItems(std::size_t{1} << 62, 8), FormatError);
}

TEST(Text, StringsByVersion) {
    struct Case {
        Bytes bytes;
        int version;
        std::string utf8;
    };
    const Case cases[] = {
        {{'a', 0xE9, 0}, 5, "a\xC3\xA9"},                  // Latin-1 range
        {{0x80, 0x99, 0}, 5, "\xE2\x82\xAC\xE2\x84\xA2"},  // euro, trade mark
        {{0xC3, 0xA9, 0}, 6, "\xC3\xA9"},                  // UTF-8 kept
        {{'x', 0xE9, 'y', 0}, 6, "x\xC3\xA9y"},            // invalid UTF-8 read as 8-bit
        {{0}, 8, ""},
    };
    for (const auto& c : cases) {
        Reader r(c.bytes);
        EXPECT_EQ(r.string(c.version), c.utf8);
        EXPECT_TRUE(r.atEnd());
    }
    const Bytes unterminated = {'a', 'b'};
    Reader r(unterminated);
    EXPECT_THROW(r.string(6), FormatError);
}

TEST(Reader, MatrixAndColorTransformRoundTrip) {
    testing::Matrix m;
    m.scaleX = 2.5;
    m.scaleY = -0.75;
    m.rotateSkew0 = 0.125;
    m.rotateSkew1 = -0.5;
    m.translateX = -1000;
    m.translateY = 123456;
    testing::ColorTransform c;
    c.hasMult = true;
    c.hasAdd = true;
    // Multipliers are in 1/256: 128 is a half and -256 is minus one.
    c.mult[0] = 128;
    c.mult[3] = -256;
    c.add[1] = -255;
    c.add[3] = 100;
    BitWriter w;
    writeMatrix(w, m);
    writeMatrix(w, testing::Matrix{});
    writeColorTransform(w, c, true);
    writeColorTransform(w, c, false);
    Bytes b = w.data();
    Reader r(b);
    Matrix got = r.matrix();
    EXPECT_DOUBLE_EQ(got.scaleX, 2.5);
    EXPECT_DOUBLE_EQ(got.scaleY, -0.75);
    EXPECT_DOUBLE_EQ(got.rotateSkew0, 0.125);
    EXPECT_DOUBLE_EQ(got.rotateSkew1, -0.5);
    EXPECT_EQ(got.translateX, -1000);
    EXPECT_EQ(got.translateY, 123456);
    EXPECT_EQ(r.matrix(), Matrix{});
    ColorTransform a = r.colorTransform(true);
    EXPECT_EQ(a.redMult, 128);
    EXPECT_EQ(a.alphaMult, -256);
    EXPECT_EQ(a.greenAdd, -255);
    EXPECT_EQ(a.alphaAdd, 100);
    ColorTransform n = r.colorTransform(false);
    EXPECT_EQ(n.redMult, 128);
    // Written without alpha, the transform reads back with the neutral 256 and 0, although c held
    // -256 and 100.
    EXPECT_EQ(n.alphaMult, 256);
    EXPECT_EQ(n.alphaAdd, 0);
    EXPECT_TRUE(r.atEnd());
}

}  // namespace
}  // namespace swf
