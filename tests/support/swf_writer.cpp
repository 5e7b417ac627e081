#include "swf_writer.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace swf::testing {

int bitsForUnsigned(std::uint32_t value) {
    int bits = 0;
    while (value != 0) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

int bitsForSigned(std::int32_t value) {
    if (value == 0) return 0;
    std::uint32_t magnitude =
        value < 0 ? static_cast<std::uint32_t>(~value) : static_cast<std::uint32_t>(value);
    return bitsForUnsigned(magnitude) + 1;
}

void BitWriter::ub(std::uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
        bitBuffer_ = static_cast<std::uint8_t>((bitBuffer_ << 1) | ((value >> i) & 1u));
        if (++bitCount_ == 8) {
            out_.push_back(bitBuffer_);
            bitBuffer_ = 0;
            bitCount_ = 0;
        }
    }
}

void BitWriter::sb(std::int32_t value, int bits) {
    ub(static_cast<std::uint32_t>(value), bits);
}

void BitWriter::fb(double value, int bits) {
    sb(static_cast<std::int32_t>(std::lround(value * 65536.0)), bits);
}

void BitWriter::align() {
    if (bitCount_ > 0) ub(0, 8 - bitCount_);
}

void BitWriter::u8(std::uint8_t v) {
    align();
    out_.push_back(v);
}

void BitWriter::u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v & 0xff));
    u8(static_cast<std::uint8_t>(v >> 8));
}

void BitWriter::u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v & 0xffff));
    u16(static_cast<std::uint16_t>(v >> 16));
}

void BitWriter::fixed8(double v) {
    s16(static_cast<std::int16_t>(std::lround(v * 256.0)));
}

void BitWriter::fixed16(double v) {
    u32(static_cast<std::uint32_t>(std::lround(v * 65536.0)));
}

void BitWriter::f32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32(bits);
}

void BitWriter::f64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32(static_cast<std::uint32_t>(bits >> 32));
    u32(static_cast<std::uint32_t>(bits & 0xffffffffu));
}

void BitWriter::encodedU32(std::uint32_t v) {
    do {
        std::uint8_t byte = v & 0x7f;
        v >>= 7;
        if (v != 0) byte |= 0x80;
        u8(byte);
    } while (v != 0);
}

void BitWriter::string(const std::string& s) {
    for (char c : s) u8(static_cast<std::uint8_t>(c));
    u8(0);
}

void BitWriter::bytes(const Bytes& b) {
    align();
    out_.insert(out_.end(), b.begin(), b.end());
}

const Bytes& BitWriter::data() {
    align();
    return out_;
}

void writeRect(BitWriter& w, const Rect& r) {
    int bits = std::max({bitsForSigned(r.xMin), bitsForSigned(r.xMax), bitsForSigned(r.yMin),
                         bitsForSigned(r.yMax)});
    w.ub(static_cast<std::uint32_t>(bits), 5);
    w.sb(r.xMin, bits);
    w.sb(r.xMax, bits);
    w.sb(r.yMin, bits);
    w.sb(r.yMax, bits);
    w.align();
}

void appendTag(Bytes& out, std::uint16_t code, const Bytes& body, bool forceLong) {
    auto put16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v & 0xff));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    if (!forceLong && body.size() < 0x3f) {
        put16(static_cast<std::uint16_t>((code << 6) | body.size()));
    } else {
        put16(static_cast<std::uint16_t>((code << 6) | 0x3f));
        auto len = static_cast<std::uint32_t>(body.size());
        put16(static_cast<std::uint16_t>(len & 0xffff));
        put16(static_cast<std::uint16_t>(len >> 16));
    }
    out.insert(out.end(), body.begin(), body.end());
}

MovieBuilder& MovieBuilder::version(int v) {
    version_ = v;
    return *this;
}
MovieBuilder& MovieBuilder::stage(Rect twips) {
    stage_ = twips;
    return *this;
}
MovieBuilder& MovieBuilder::frameRate(double fps) {
    frameRate_ = fps;
    return *this;
}
MovieBuilder& MovieBuilder::compression(Compression c) {
    compression_ = c;
    return *this;
}
MovieBuilder& MovieBuilder::frameCount(int n) {
    frameCount_ = n;
    return *this;
}

MovieBuilder& MovieBuilder::declaredLength(std::int64_t n) {
    declaredLength_ = n;
    return *this;
}

MovieBuilder& MovieBuilder::raw(const Bytes& bytes) {
    tags_.insert(tags_.end(), bytes.begin(), bytes.end());
    endedWithEnd_ = false;
    return *this;
}

MovieBuilder& MovieBuilder::tag(std::uint16_t code, const Bytes& body, bool forceLong) {
    appendTag(tags_, code, body, forceLong);
    if (code == kShowFrame) ++showFrames_;
    endedWithEnd_ = code == kEnd;
    return *this;
}

MovieBuilder& MovieBuilder::background(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return tag(kSetBackgroundColor, Bytes{r, g, b});
}

MovieBuilder& MovieBuilder::showFrame() {
    return tag(kShowFrame, {});
}

namespace {

// The SWF form of LZMA: 4-byte compressed length, 5 bytes of properties, then the raw stream.
Bytes lzmaCompress(const Bytes& in) {
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    lzma_stream strm = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&strm, &options) != LZMA_OK)
        throw std::runtime_error("lzma encoder failed");
    Bytes alone(in.size() + in.size() / 2 + 1024);
    strm.next_in = in.data();
    strm.avail_in = in.size();
    strm.next_out = alone.data();
    strm.avail_out = alone.size();
    lzma_ret ret = lzma_code(&strm, LZMA_FINISH);
    std::size_t produced = alone.size() - strm.avail_out;
    lzma_end(&strm);
    if (ret != LZMA_STREAM_END) throw std::runtime_error("lzma compression failed");
    alone.resize(produced);
    // .lzma ("alone") layout: 5 property bytes, 8-byte size, stream.
    Bytes out;
    std::uint32_t streamLen = static_cast<std::uint32_t>(produced - 13);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(streamLen >> (8 * i)));
    out.insert(out.end(), alone.begin(), alone.begin() + 5);
    out.insert(out.end(), alone.begin() + 13, alone.end());
    return out;
}

}  // namespace

Bytes MovieBuilder::build() const {
    BitWriter body;
    writeRect(body, stage_);
    body.fixed8(frameRate_);
    body.u16(static_cast<std::uint16_t>(frameCount_ >= 0 ? frameCount_ : showFrames_));
    Bytes rest = body.data();
    rest.insert(rest.end(), tags_.begin(), tags_.end());
    if (!endedWithEnd_) appendTag(rest, kEnd, {});

    const char first = compression_ == Compression::None   ? 'F'
                       : compression_ == Compression::Zlib ? 'C'
                                                           : 'Z';
    Bytes out{static_cast<std::uint8_t>(first), 'W', 'S'};
    out.push_back(static_cast<std::uint8_t>(version_));
    auto total = declaredLength_ >= 0 ? static_cast<std::uint32_t>(declaredLength_)
                                      : static_cast<std::uint32_t>(rest.size() + 8);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(total >> (8 * i)));
    Bytes packed = compression_ == Compression::None   ? rest
                   : compression_ == Compression::Zlib ? zlibCompress(rest)
                                                       : lzmaCompress(rest);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

}  // namespace swf::testing
