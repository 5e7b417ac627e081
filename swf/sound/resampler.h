#pragma once

// Converts a sound's samples to the output: 44,100 Hz stereo, 16-bit interleaved, through
// libsoxr (high quality, linear phase). Streaming: samples go in as they are decoded and come
// out as soon as the filter has seen enough of them; flush() gives the tail. Output time 0 is
// input time 0 (the filter's delay is taken out).

#include <cstddef>
#include <cstdint>
#include <vector>

struct soxr;

namespace swf::sound {

inline constexpr int kOutputRate = 44100;

class Resampler {
  public:
    Resampler(double inputRate, int inputChannels);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    double inputRate() const { return inputRate_; }
    int inputChannels() const { return channels_; }

    // Appends the stereo output frames that `frames` more input frames complete.
    void push(const std::int16_t* input, std::size_t frames, std::vector<std::int16_t>& out);
    // Appends what the filter still holds; the resampler then starts afresh.
    void flush(std::vector<std::int16_t>& out);

  private:
    void appendOutput(std::size_t frames, std::vector<std::int16_t>& out);

    double inputRate_;
    int channels_;
    soxr* soxr_ = nullptr;  // none when the rate is already the output's
    std::vector<float> buffer_;
};

}  // namespace swf::sound
