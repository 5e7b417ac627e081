#pragma once

// VP6 key frames for tests, written by our own minimal encoder (Debian's ffmpeg decodes VP6
// but cannot encode it). A frame is the fixed header bytes (key frame, quantizer, version,
// advanced profile, the two-partition layout, the coded and shown sizes in macroblocks) and
// two boolean-coded partitions. Both partitions hold only zero bits: every header field read
// through the coder is 0 (no scaling, no filter selection, no Huffman), no probability is
// updated (the defaults stand), and every block's coefficients are zero. A boolean decoder
// reading zeros from the bottom of its range decodes 0 whatever the probability, so the frame
// is valid without the codec's probability tables. Its picture is flat: luma 128 and chroma
// at the top of its range (a magenta, 255,0,255 in RGB), as the decoder predicts blocks with
// nothing coded. Reading ones from the top of its range decodes 1 whatever the probability
// just as well: a coefficient partition of one bits makes every token the largest there is,
// and the picture hard areas of 0 and 255 (at quantizer 63 most of it 0, its top right 255).
// Any other byte repeated gives some mix of tokens: a textured picture, whatever it shows.
// VP6 with alpha carries two frames, colour then alpha (whose luma is the alpha), after the
// 24-bit size of the first, as movies and FLV files hold it.

#include <cstdint>

#include "swf_writer.h"

namespace swf::testing {

struct Vp6Frame {
    int width = 48, height = 32;  // pixels, rounded up to whole 16-pixel macroblocks
    int quantizer = 32;           // 0 to 63
    // The byte the coefficient partition repeats: 0x00 nothing coded, 0xFF every token the
    // largest, others a mix.
    std::uint8_t coefficients = 0x00;
};

Bytes vp6KeyFrame(const Vp6Frame& frame);
// `alpha` the same size as `colour`.
Bytes vp6AlphaKeyFrame(const Vp6Frame& colour, const Vp6Frame& alpha);
// An FLV video tag's packet: the crop byte (pixels cut off the right and bottom of the coded
// macroblocks, 4 bits each) before the frame.
Bytes vp6FlvPacket(const Vp6Frame& frame, const Bytes& coded);

}  // namespace swf::testing
