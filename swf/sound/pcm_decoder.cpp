/*
 * Turns queued units into 16-bit samples, a whole frame at a time, going on from offset_ in the
 * front unit until the caller's limit is met or the queue is empty.
 */
#include "swf/sound/pcm_decoder.h"

#include <algorithm>

namespace swf::sound {

PcmDecoder::PcmDecoder(double rate, bool is16Bit, bool stereo)
    : rate_(rate), is16Bit_(is16Bit), channels_(stereo ? 2 : 1) {}

void PcmDecoder::feed(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty()) units_.emplace_back(bytes.begin(), bytes.end());
}

std::size_t PcmDecoder::decode(std::vector<std::int16_t>& out, std::size_t maxFrames) {
    const std::size_t frameBytes = static_cast<std::size_t>(channels_) * (is16Bit_ ? 2 : 1);
    std::size_t done = 0;
    while (done < maxFrames && !units_.empty()) {
        const auto& unit = units_.front();
        std::size_t frames = std::min((unit.size() - offset_) / frameBytes, maxFrames - done);
        const std::uint8_t* p = unit.data() + offset_;
        const std::size_t samples = frames * static_cast<std::size_t>(channels_);
        for (std::size_t i = 0; i < samples; ++i) {
            if (is16Bit_) {
                out.push_back(static_cast<std::int16_t>(p[0] | (p[1] << 8)));
                p += 2;
            } else {
                // Moves the unsigned midpoint to zero and widens: 0 gives -32768, 128 gives 0 and
                // 255 gives 32512.
                out.push_back(static_cast<std::int16_t>((*p++ - 128) << 8));
            }
        }
        offset_ += frames * frameBytes;
        done += frames;
        // Ten bytes of 16-bit stereo hold two frames; the two bytes left go with the unit. Without
        // this the loop would never end on them.
        if (unit.size() - offset_ < frameBytes) {
            units_.pop_front();
            offset_ = 0;
        }
    }
    return done;
}

}  // namespace swf::sound
