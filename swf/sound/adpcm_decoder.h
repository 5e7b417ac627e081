#pragma once

// The movie format's ADPCM: a 2-bit code size (2 to 5 bits a sample), then packets of up to
// 4096 frames. A packet starts, for each channel, with its first sample (16 bits, signed) and
// step index (6 bits); each later frame holds one code per channel. Bits run from the high bit
// of each byte, with no padding anywhere. A unit cut inside a packet gives the frames that are
// whole.

#include <deque>

#include "swf/sound/adpcm_codec.h"
#include "swf/sound/sample_decoder.h"

namespace swf::sound {

class AdpcmDecoder final : public SampleDecoder {
  public:
    AdpcmDecoder(double rate, bool stereo);
    void feed(std::span<const std::uint8_t> bytes) override;
    std::size_t decode(std::vector<std::int16_t>& out, std::size_t maxFrames) override;
    double rate() const override { return rate_; }
    int channels() const override { return channels_; }

  private:
    bool startUnit();
    bool bitsLeft(std::size_t n) const { return bitPos_ + n <= units_.front().size() * 8; }
    std::uint32_t bits(int n);

    double rate_;
    int channels_;
    std::deque<std::vector<std::uint8_t>> units_;
    std::size_t bitPos_ = 0;  // into units_.front()
    bool unitStarted_ = false;
    int codeBits_ = 4;
    int framesLeftInPacket_ = 0;  // after the packet's first frame
    AdpcmChannel state_[2];
};

}  // namespace swf::sound
