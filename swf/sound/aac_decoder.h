#pragma once

// AAC as FLV files carry it, through FFmpeg's libavcodec: each unit is one audio tag's sound
// bytes after the flags byte - a packet type (0: the AudioSpecificConfig that opens the
// decoder, 1: one raw AAC frame) and its data. Mono or stereo at the configuration's rate; a
// frame before the configuration, or one that does not decode, gives nothing.

#include <deque>

#include "swf/sound/sample_decoder.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace swf::sound {

class AacDecoder final : public SampleDecoder {
  public:
    AacDecoder();
    ~AacDecoder() override;
    AacDecoder(const AacDecoder&) = delete;
    AacDecoder& operator=(const AacDecoder&) = delete;

    void feed(std::span<const std::uint8_t> bytes) override;
    std::size_t decode(std::vector<std::int16_t>& out, std::size_t maxFrames) override;
    double rate() const override { return rate_; }
    int channels() const override { return channels_; }

  private:
    void open(std::span<const std::uint8_t> config);
    void takeFrame();

    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    double rate_ = 44100;
    int channels_ = 2;
    std::deque<std::vector<std::uint8_t>> pending_;
    std::vector<std::int16_t> ready_;  // decoded, not yet handed out (interleaved)
    std::size_t readyOffset_ = 0;
};

}  // namespace swf::sound
