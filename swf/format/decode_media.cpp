/*
 * Decodes bitmap, sound and video stream definitions. Only the header fields are interpreted;
 * bitmap and sound payloads are copied as stored, for a later step to decode.
 */
#include "swf/format/tag_bodies.h"

namespace swf::tags {

BitmapDefinition defineBits(Reader& r, BitmapKind kind) {
    BitmapDefinition b;
    b.kind = kind;
    b.id = r.u16();
    switch (kind) {
        case BitmapKind::Jpeg:
        case BitmapKind::Jpeg2:
            b.data = r.rest();
            break;
        case BitmapKind::Jpeg3:
        case BitmapKind::Jpeg4: {
            // This offset is also the length of the image data. The deblocking field of Jpeg4 lies
            // between the two and is not counted in it.
            std::uint32_t alphaOffset = r.u32();
            // 8.8 fixed point: 0x0180 becomes 1.5.
            if (kind == BitmapKind::Jpeg4) b.deblocking = r.u16() / 256.0;
            b.data = r.copy(alphaOffset);
            b.alpha = r.rest();
            break;
        }
        case BitmapKind::Lossless:
        case BitmapKind::Lossless2:
            b.losslessFormat = r.u8();
            b.width = r.u16();
            b.height = r.u16();
            // Only format 3 has a color table. Its size is stored less one, so 255 means 256,
            // which needs the 16-bit field.
            if (b.losslessFormat == 3) b.colorTableSize = static_cast<std::uint16_t>(r.u8() + 1);
            b.data = r.rest();
            break;
    }
    return b;
}

SoundDefinition defineSound(Reader& r) {
    SoundDefinition s;
    s.id = r.u16();
    // The 4 + 2 + 1 + 1 bits fill one byte, so the sample count starts on a byte boundary.
    s.format = static_cast<SoundFormat>(r.ub(4));
    s.rateCode = static_cast<std::uint8_t>(r.ub(2));
    s.is16Bit = r.flag();
    s.stereo = r.flag();
    s.sampleCount = r.u32();
    s.data = r.rest();
    return s;
}

VideoStreamDefinition defineVideoStream(Reader& r) {
    VideoStreamDefinition v;
    v.id = r.u16();
    v.frameCount = r.u16();
    v.width = r.u16();
    v.height = r.u16();
    r.ub(4);
    v.deblocking = static_cast<std::uint8_t>(r.ub(3));
    v.smoothing = r.flag();
    v.codec = r.u8();
    return v;
}

}  // namespace swf::tags
