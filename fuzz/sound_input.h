#pragma once

// The sound fuzzer's input: a coding byte (format in the low 4 bits, rate code in bits 4-5,
// 16-bit in bit 6, stereo in bit 7), a mode byte, then the sound's bytes. Mode bit 0 clear: an
// event sound (bit 1 set: no sample count), decoded whole through its clip. Set: stream
// blocks, each a length byte then that many bytes, fed one by one to a decoder and resampled.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace swf::fuzzing {

struct SoundInput {
    std::uint8_t coding = 0, mode = 0;
    std::vector<std::uint8_t> body;
};

inline std::vector<std::uint8_t> soundInputBytes(const SoundInput& in) {
    std::vector<std::uint8_t> out = {in.coding, in.mode};
    out.insert(out.end(), in.body.begin(), in.body.end());
    return out;
}

inline std::uint8_t soundCoding(int format, int rateCode, bool is16Bit, bool stereo) {
    return static_cast<std::uint8_t>((format & 15) | ((rateCode & 3) << 4) | (is16Bit ? 0x40 : 0) |
                                     (stereo ? 0x80 : 0));
}

}  // namespace swf::fuzzing
