/*
 * Takes numbers, strings, bit fields and small geometry records out of a span of bytes. Bit reads
 * load whole bytes ahead into a 64-bit buffer, so the load position can be past the logical one;
 * byte reads align first, which hands those bytes back and makes the two equal. Lengths are
 * checked against what remains before the data is touched, and a failed check throws.
 */
#include "swf/format/reader.h"

#include <cstring>

#include "swf/format/text.h"

namespace swf {

void Reader::pastEnd(std::size_t wanted) const {
    throw FormatError(ErrorKind::Truncated, offset(),
                      "needs " + std::to_string(wanted) + " more bytes, " +
                          std::to_string(remaining()) + " left");
}

void Reader::fail(const std::string& message) const {
    throw FormatError(ErrorKind::Malformed, offset(), message);
}

std::uint8_t Reader::u8() {
    align();
    if (pos_ >= data_.size()) pastEnd(1);
    return data_[pos_++];
}

std::uint16_t Reader::u16() {
    align();
    if (remaining() < 2) pastEnd(2);
    // Little-endian: the bytes 34 12 give 0x1234.
    std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

std::uint32_t Reader::u32() {
    align();
    if (remaining() < 4) pastEnd(4);
    const std::uint8_t* p = data_.data() + pos_;
    pos_ += 4;
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

float Reader::f32() {
    std::uint32_t bits = u32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

double Reader::f64() {
    // The two words are read in separate statements because their order matters. 1.0 is stored as
    // 00 00 F0 3F 00 00 00 00.
    std::uint64_t high = u32();
    std::uint64_t bits = (high << 32) | u32();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

float Reader::f16() {
    std::uint16_t h = u16();
    int sign = (h >> 15) & 1;
    int exponent = (h >> 10) & 0x1F;
    int mantissa = h & 0x3FF;
    float value;
    if (exponent == 0) {
        value = static_cast<float>(mantissa) / 1024.0f / 16384.0f;  // subnormal: m * 2^-24
    } else if (exponent == 31) {
        value = mantissa == 0 ? __builtin_huge_valf() : __builtin_nanf("");
    } else {
        float m = 1.0f + static_cast<float>(mantissa) / 1024.0f;
        value = exponent >= 15 ? m * static_cast<float>(1u << (exponent - 15))
                               : m / static_cast<float>(1u << (15 - exponent));
    }
    return sign ? -value : value;
}

std::uint32_t Reader::encodedU32() {
    std::uint32_t value = 0;
    // Seven bits per byte, lowest group first, the top bit meaning that more follow: AC 02 gives
    // 0x2C + (2 << 7) = 300. At most five bytes are read, and just the low four bits of the fifth
    // fit in the result.
    for (int i = 0; i < 5; ++i) {
        std::uint8_t b = u8();
        value |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0) break;
    }
    return value;
}

std::string Reader::string(int swfVersion) {
    align();
    const std::uint8_t* start = data_.data() + pos_;
    const void* zero = std::memchr(start, 0, remaining());
    if (zero == nullptr) fail("string without its terminating zero");
    std::size_t len = static_cast<const std::uint8_t*>(zero) - start;
    std::string s = decodeText({start, len}, swfVersion);
    pos_ += len + 1;
    // Charged after decoding, since the size is not known sooner: Windows-1252 text can grow when
    // it becomes UTF-8.
    charge(sizeof(std::string) + s.size());
    return s;
}

std::string Reader::fixedString(std::size_t n, int swfVersion) {
    // All n bytes are consumed here, so trimming the padding does not change where the next read
    // starts.
    auto b = bytes(n);
    // Some writers pad fixed-length names with a trailing zero.
    while (!b.empty() && b.back() == 0) b = b.first(b.size() - 1);
    charge(sizeof(std::string) + b.size());
    return decodeText(b, swfVersion);
}

std::span<const std::uint8_t> Reader::bytes(std::size_t n) {
    align();
    if (remaining() < n) pastEnd(n);
    // A view into the input, not a copy: it is valid no longer than the data under the Reader, and
    // it is not charged.
    auto s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
}

std::vector<std::uint8_t> Reader::copy(std::size_t n) {
    auto s = bytes(n);
    // The bounds check in bytes() comes first, so n is known to fit the data before it is charged
    // and allocated.
    charge(n);
    return {s.begin(), s.end()};
}

void Reader::refill(int bits) {
    if (pos_ + 8 <= data_.size()) {
        // One big-endian load, keeping the whole bytes that fit behind the buffered bits.
        std::uint64_t word;
        std::memcpy(&word, data_.data() + pos_, sizeof word);
        word = __builtin_bswap64(word);
        // With 13 bits buffered, (64 - 13) / 8 = 6 bytes are taken and the count becomes 61.
        int take = (64 - bitCount_) / 8;
        bitBuffer_ |= word >> bitCount_;
        bitCount_ += take * 8;
        pos_ += static_cast<std::size_t>(take);
        // The load also brought in part of the next byte (3 bits in that case). They are cleared
        // because pos_ has not passed that byte, and the next refill ORs into these places, which
        // must be zero.
        if (bitCount_ < 64) bitBuffer_ &= ~((std::uint64_t{1} << (64 - bitCount_)) - 1);
        return;
    }
    while (bitCount_ <= 56 && pos_ < data_.size()) {
        bitBuffer_ |= std::uint64_t{data_[pos_++]} << (56 - bitCount_);
        bitCount_ += 8;
    }
    // Running short is an error just when this request cannot be met; fewer bits than a full
    // buffer are normal near the end.
    if (bitCount_ < bits) bitsPastEnd(bits, bitCount_);
}

void Reader::bitsPastEnd(int wanted, int left) const {
    throw FormatError(
        ErrorKind::Truncated, base_ + data_.size(),
        "needs " + std::to_string(wanted) + " more bits, " + std::to_string(left) + " left");
}

Rect Reader::rect() {
    align();
    // Five bits give the width of the four signed fields. At 15 bits each the rectangle takes 5 +
    // 60 = 65 bits, and align() moves on to the tenth byte.
    int bits = static_cast<int>(ub(5));
    Rect r;
    r.xMin = sb(bits);
    r.xMax = sb(bits);
    r.yMin = sb(bits);
    r.yMax = sb(bits);
    align();
    return r;
}

Rgba Reader::rgb() {
    auto b = bytes(3);
    return {b[0], b[1], b[2], 255};
}

Rgba Reader::rgba() {
    auto b = bytes(4);
    return {b[0], b[1], b[2], b[3]};
}

Rgba Reader::argb() {
    auto b = bytes(4);
    // Alpha is stored first here, but Rgba takes it last.
    return {b[1], b[2], b[3], b[0]};
}

Matrix Reader::matrix() {
    align();
    Matrix m;
    // Scale and rotation are optional and each pair has its own bit width; a pair that is absent
    // keeps the defaults of Matrix. The translation is always stored, if need be with width 0,
    // which reads as zero.
    if (flag()) {
        int bits = static_cast<int>(ub(5));
        m.scaleX = fb(bits);
        m.scaleY = fb(bits);
    }
    if (flag()) {
        int bits = static_cast<int>(ub(5));
        m.rotateSkew0 = fb(bits);
        m.rotateSkew1 = fb(bits);
    }
    int bits = static_cast<int>(ub(5));
    m.translateX = sb(bits);
    m.translateY = sb(bits);
    align();
    return m;
}

ColorTransform Reader::colorTransform(bool withAlpha) {
    align();
    ColorTransform c;
    bool hasAdd = flag();
    bool hasMult = flag();
    // At most 15 bits per term, so the cast to 16 bits loses nothing. The flag for the add terms
    // comes first, yet the multiply terms are stored ahead of them.
    int bits = static_cast<int>(ub(4));
    auto term = [&] { return static_cast<std::int16_t>(sb(bits)); };
    if (hasMult) {
        c.redMult = term();
        c.greenMult = term();
        c.blueMult = term();
        if (withAlpha) c.alphaMult = term();
    }
    if (hasAdd) {
        c.redAdd = term();
        c.greenAdd = term();
        c.blueAdd = term();
        if (withAlpha) c.alphaAdd = term();
    }
    align();
    return c;
}

void Reader::expectItems(std::size_t count, std::size_t minBytesEach) {
    // Dividing avoids the overflow that count * minBytesEach could have. With 59 bytes left and 6
    // per item, 59 / 6 = 9, so a count of 10 is refused.
    if (minBytesEach != 0 && count > remaining() / minBytesEach)
        fail("count " + std::to_string(count) + " does not fit in the " +
             std::to_string(remaining()) + " bytes left");
}

}  // namespace swf
