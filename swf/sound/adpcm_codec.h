#pragma once

// One channel's step of the movie format's ADPCM: how a code of 2 to 5 bits moves the sample
// and the step index. Shared by the decoder and by anything that writes such sound.

#include <cstdint>

namespace swf::sound {

struct AdpcmChannel {
    int sample = 0;  // -32768..32767
    int index = 0;   // 0..88
};

// Applies one code (sign bit high, codeBits 2..5).
void adpcmStep(AdpcmChannel& channel, std::uint32_t code, int codeBits);

}  // namespace swf::sound
