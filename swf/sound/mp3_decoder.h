#pragma once

// MPEG audio (MPEG 1, 2 and 2.5; layer III is what movies hold) through libmpg123, always
// decoded to stereo. The decoder keeps its state across units, as a stream's frames may lean on
// the bit reservoir of the block before. Seek samples and latency are the caller's: this
// decoder gives every sample it decodes.

#include <deque>

#include "swf/sound/sample_decoder.h"

struct mpg123_handle_struct;

namespace swf::sound {

class Mp3Decoder final : public SampleDecoder {
  public:
    explicit Mp3Decoder(double declaredRate);
    ~Mp3Decoder() override;
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    void feed(std::span<const std::uint8_t> bytes) override;
    std::size_t decode(std::vector<std::int16_t>& out, std::size_t maxFrames) override;
    double rate() const override { return rate_; }
    int channels() const override { return 2; }

  private:
    bool feedSlice();
    void restart();

    mpg123_handle_struct* handle_ = nullptr;
    std::deque<std::vector<std::uint8_t>> pending_;  // fed to libmpg123 a slice at a time
    std::size_t pendingOffset_ = 0;
    const std::int16_t* left_ = nullptr;  // decoded samples not yet handed out
    std::size_t leftFrames_ = 0;
    double rate_;
    double nextRate_ = 0;  // a format change met after samples of the old one were given
};

}  // namespace swf::sound
