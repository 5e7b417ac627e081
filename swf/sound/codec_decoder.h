#pragma once

// Nellymoser and Speex through FFmpeg's libavcodec, mono. Nellymoser comes in 64-byte blocks of
// 256 samples (at 8 or 16 kHz, or the declared rate); Speex is wide band at 16 kHz, a unit
// holding one or more frames.

#include <deque>

#include "swf/sound/sample_decoder.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace swf::sound {

class CodecDecoder final : public SampleDecoder {
  public:
    enum class Codec { Nellymoser, Speex };
    CodecDecoder(Codec codec, double rate);
    ~CodecDecoder() override;
    CodecDecoder(const CodecDecoder&) = delete;
    CodecDecoder& operator=(const CodecDecoder&) = delete;

    void feed(std::span<const std::uint8_t> bytes) override;
    std::size_t decode(std::vector<std::int16_t>& out, std::size_t maxFrames) override;
    double rate() const override { return rate_; }
    int channels() const override { return 1; }

  private:
    bool sendNext();
    void takeFrame();

    Codec codec_;
    double rate_;
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::deque<std::vector<std::uint8_t>> pending_;
    std::size_t pendingOffset_ = 0;
    bool draining_ = false;            // the current unit sent whole; its last frames follow
    std::vector<std::int16_t> ready_;  // decoded, not yet handed out
    std::size_t readyOffset_ = 0;
};

}  // namespace swf::sound
