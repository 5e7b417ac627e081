#pragma once

// A small SWF writer for tests, benchmarks, fuzz seeds and the bundled examples. It writes
// headers, tags and bit-packed records from readable C++ descriptions.

#include <cstdint>
#include <string>
#include <vector>

namespace swf::testing {

using Bytes = std::vector<std::uint8_t>;

// Bits needed to hold a value as an unsigned or a two's complement signed bit field.
int bitsForUnsigned(std::uint32_t value);
int bitsForSigned(std::int32_t value);

class BitWriter {
public:
    void ub(std::uint32_t value, int bits);
    void sb(std::int32_t value, int bits);
    // Fixed-point bit field with 16 fraction bits.
    void fb(double value, int bits);
    void align();

    void u8(std::uint8_t v);
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void s16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void fixed8(double v);   // 8.8, little-endian
    void fixed16(double v);  // 16.16, little-endian
    void f32(float v);
    void f64(double v);  // as the format stores doubles (two swapped 32-bit halves)
    void encodedU32(std::uint32_t v);
    void string(const std::string& s);  // zero-terminated
    void bytes(const Bytes& b);

    const Bytes& data();
    std::size_t size() const { return out_.size(); }

private:
    Bytes out_;
    std::uint8_t bitBuffer_ = 0;
    int bitCount_ = 0;
};

struct Rect {
    std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};
void writeRect(BitWriter& w, const Rect& r);

enum class Compression { None, Zlib, Lzma };

// Tag codes the writer knows by name.
enum TagCode : std::uint16_t {
    kEnd = 0,
    kShowFrame = 1,
    kSetBackgroundColor = 9,
};

class MovieBuilder {
public:
    MovieBuilder& version(int v);
    MovieBuilder& stage(Rect twips);
    MovieBuilder& frameRate(double fps);
    MovieBuilder& compression(Compression c);
    // The frame count written to the header; by default the number of ShowFrame tags.
    MovieBuilder& frameCount(int n);

    // Appends a tag; a long header is used when the body needs it or when forced.
    MovieBuilder& tag(std::uint16_t code, const Bytes& body, bool forceLong = false);
    MovieBuilder& background(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    MovieBuilder& showFrame();

    // The whole file; an End tag is appended unless one was written last.
    Bytes build() const;

private:
    int version_ = 8;
    Rect stage_{0, 550 * 20, 0, 400 * 20};
    double frameRate_ = 24.0;
    Compression compression_ = Compression::None;
    int frameCount_ = -1;
    int showFrames_ = 0;
    Bytes tags_;
    bool endedWithEnd_ = false;
};

// Writes a tag header and body to a byte vector, the way the format frames tags.
void appendTag(Bytes& out, std::uint16_t code, const Bytes& body, bool forceLong = false);

}  // namespace swf::testing
