#include "swf/video/key_frame.h"

#include <cstddef>

namespace swf::video {

namespace {

// Big-endian bit reader that reads zeros past the end and says so.
class Bits {
  public:
    explicit Bits(std::span<const std::uint8_t> data) : data_(data) {}
    std::uint32_t get(int count) {
        std::uint32_t v = 0;
        for (int i = 0; i < count; ++i, ++pos_) {
            const std::size_t byte = pos_ / 8;
            if (byte >= data_.size()) {
                overrun_ = true;
                v <<= 1;
                continue;
            }
            v = (v << 1) | ((data_[byte] >> (7 - pos_ % 8)) & 1);
        }
        return v;
    }
    bool overrun() const { return overrun_; }

  private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    bool overrun_ = false;
};

// The header up to its picture type; false when it is not one.
bool h263Start(Bits& b) {
    if (b.get(17) != 1) return false;  // picture start code
    b.get(5);                          // version
    b.get(8);                          // temporal reference
    const std::uint32_t size = b.get(3);
    if (size == 0) b.get(16);  // 8-bit width and height
    if (size == 1) b.get(32);  // 16-bit width and height
    return !b.overrun();
}

bool h263Key(std::span<const std::uint8_t> p) {
    Bits b(p);
    return h263Start(b) && b.get(2) == 0 && !b.overrun();
}

// Screen video: a header of block and image sizes, then every block with a 16-bit length; a
// block of length 0 is unchanged from the frame before. Version 2 adds a flags byte per frame
// and per block; blocks that refer to the previous frame make it depend on that frame.
bool screenKey(std::span<const std::uint8_t> p, bool version2) {
    if (p.size() < 4) return false;
    const int blockW = 16 * ((p[0] >> 4) + 1), imageW = ((p[0] & 0x0F) << 8) | p[1];
    const int blockH = 16 * ((p[2] >> 4) + 1), imageH = ((p[2] & 0x0F) << 8) | p[3];
    if (imageW == 0 || imageH == 0) return false;
    std::size_t pos = 4;
    if (version2) {
        if (pos >= p.size() || (p[pos] & 0x01)) return false;  // palette: not read here
        ++pos;
    }
    const int blocks = ((imageW + blockW - 1) / blockW) * ((imageH + blockH - 1) / blockH);
    for (int i = 0; i < blocks; ++i) {
        if (pos + 2 > p.size()) return false;
        const std::size_t size = std::size_t(p[pos]) << 8 | p[pos + 1];
        pos += 2;
        if (size == 0 || pos + size > p.size()) return false;
        // Version 2 block flags: diff blocks (bit 2) and a dictionary primed from the previous
        // frame (bit 0) both need the frame before.
        if (version2 && (p[pos] & 0x05)) return false;
        pos += size;
    }
    return true;
}

}  // namespace

std::optional<SorensonPicture> readSorensonPicture(std::span<const std::uint8_t> packet) {
    Bits b(packet);
    if (!h263Start(b)) return std::nullopt;
    b.get(2);  // picture type
    SorensonPicture p;
    p.deblocking = b.get(1) != 0;
    p.quantizer = int(b.get(5));
    if (b.overrun() || p.quantizer == 0) return std::nullopt;
    return p;
}

bool isKeyFrame(Codec codec, std::span<const std::uint8_t> packet) {
    switch (codec) {
        case Codec::SorensonH263:
            return h263Key(packet);
        case Codec::ScreenVideo:
            return screenKey(packet, false);
        case Codec::ScreenVideo2:
            return screenKey(packet, true);
        case Codec::Vp6:
            // The first bit of a VP6 frame is 0 for an intra frame.
            return !packet.empty() && !(packet[0] & 0x80);
        case Codec::Vp6Alpha:
            // After the 24-bit offset of the alpha plane.
            return packet.size() > 3 && !(packet[3] & 0x80);
        case Codec::Avc:
            return false;  // H.264 comes in FLV, whose tags say which frames are key frames
    }
    return false;
}

}  // namespace swf::video
