#pragma once

// Uncompressed samples (formats 0 and 3): 8-bit unsigned or 16-bit signed little-endian, mono
// or stereo interleaved. Format 0 is declared "native endian"; the movies that use it were made
// on little-endian machines, so both read as little-endian. A unit's trailing partial frame is
// dropped.

#include <deque>

#include "swf/sound/sample_decoder.h"

namespace swf::sound {

class PcmDecoder final : public SampleDecoder {
  public:
    PcmDecoder(double rate, bool is16Bit, bool stereo);
    void feed(std::span<const std::uint8_t> bytes) override;
    std::size_t decode(std::vector<std::int16_t>& out, std::size_t maxFrames) override;
    double rate() const override { return rate_; }
    int channels() const override { return channels_; }

  private:
    double rate_;
    bool is16Bit_;
    int channels_;
    std::deque<std::vector<std::uint8_t>> units_;
    std::size_t offset_ = 0;  // into units_.front()
};

}  // namespace swf::sound
