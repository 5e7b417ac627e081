/*
 * push() passes samples through libsoxr in chunks, as 16-bit in and float out, and appendOutput()
 * rounds the result to 16-bit stereo, copying a mono channel to both sides. flush() ends the
 * input, takes the tail and readies the filter for new input. With no soxr_, push() copies the
 * samples across and flush() has nothing to give.
 */
#include "swf/sound/resampler.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>

namespace swf::sound {

namespace {

constexpr std::size_t kChunkFrames = 4096;

soxr* makeSoxr(double inputRate, int channels) {
    if (inputRate == kOutputRate) return nullptr;
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr* s = soxr_create(inputRate, kOutputRate, static_cast<unsigned>(channels), &error, &io,
                          &quality, &runtime);
    return error ? nullptr : s;
}

std::int16_t toSample(float v) {
    // Only NaN differs from itself; it becomes silence, as it has no integer value to round to.
    if (!(v == v)) return 0;
    // Full scale 1.0 would be 32768, one more than 16 bits hold, so it is clamped to 32767.
    return static_cast<std::int16_t>(std::lrint(std::clamp(v * 32768.0f, -32768.0f, 32767.0f)));
}

}  // namespace

// channels_ is declared before soxr_, so the clamped count is already set when makeSoxr() reads
// it.
Resampler::Resampler(double inputRate, int inputChannels)
    : inputRate_(inputRate),
      channels_(std::clamp(inputChannels, 1, 2)),
      soxr_(makeSoxr(inputRate, channels_)) {}

Resampler::~Resampler() {
    if (soxr_) soxr_delete(soxr_);
}

void Resampler::appendOutput(std::size_t frames, std::vector<std::int16_t>& out) {
    for (std::size_t i = 0; i < frames; ++i) {
        const std::int16_t left = toSample(buffer_[i * static_cast<std::size_t>(channels_)]);
        const std::int16_t right = channels_ == 2 ? toSample(buffer_[i * 2 + 1]) : left;
        out.push_back(left);
        out.push_back(right);
    }
}

void Resampler::push(const std::int16_t* input, std::size_t frames,
                     std::vector<std::int16_t>& out) {
    if (!soxr_) {
        // Already at the output rate (or the resampler could not be made: then played as is).
        for (std::size_t i = 0; i < frames; ++i) {
            const std::int16_t left = input[i * static_cast<std::size_t>(channels_)];
            out.push_back(left);
            out.push_back(channels_ == 2 ? input[i * 2 + 1] : left);
        }
        return;
    }
    const double ratio = kOutputRate / inputRate_;
    while (frames > 0) {
        const std::size_t in = std::min(frames, kChunkFrames);
        // Room for the chunk's own output and some that the filter held back: 4,096 frames at
        // 22,050 Hz give 8,192 + 64.
        const auto room = static_cast<std::size_t>(std::ceil(static_cast<double>(in) * ratio)) + 64;
        buffer_.resize(room * static_cast<std::size_t>(channels_));
        std::size_t used = 0, made = 0;
        soxr_process(soxr_, input, in, &used, buffer_.data(), room, &made);
        appendOutput(made, out);
        if (used == 0 && made == 0) break;  // nothing moves: never spin
        // Input the filter did not take is offered again on the next turn.
        input += used * static_cast<std::size_t>(channels_);
        frames -= used;
    }
}

void Resampler::flush(std::vector<std::int16_t>& out) {
    if (!soxr_) return;
    buffer_.resize(kChunkFrames * static_cast<std::size_t>(channels_));
    for (int guard = 0; guard < 64; ++guard) {
        std::size_t made = 0;
        // A null input tells libsoxr that no more will come, so it releases its tail; no output
        // means that the tail is out.
        soxr_process(soxr_, nullptr, 0, nullptr, buffer_.data(), kChunkFrames, &made);
        if (made == 0) break;
        appendOutput(made, out);
    }
    // After its end of input the filter takes no new samples until it is cleared.
    soxr_clear(soxr_);
}

}  // namespace swf::sound
