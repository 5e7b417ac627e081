#include "swf/sound/stream_sound.h"

#include <algorithm>
#include <cmath>

namespace swf::sound {

namespace {

constexpr std::size_t kSliceFrames = 4096;

}  // namespace

StreamSound::StreamSound(const SoundStreamHead& head, bool fromFirstBlock, double fps)
    : decoder_(makeSampleDecoder(
          {static_cast<SoundFormat>(head.format), head.rateCode, head.is16Bit, head.stereo})),
      mp3_(head.format == static_cast<std::uint8_t>(SoundFormat::Mp3)),
      fromFirstBlock_(fromFirstBlock),
      latencySeek_(head.latencySeek),
      framesPerTick_(kOutputRate / std::clamp(fps, 1.0, 120.0)) {}

void StreamSound::frame(std::span<const std::uint8_t> block, std::vector<std::int16_t>& out) {
    if (block.empty() || !decoder_) {
        // The length of a frame, kept exact over many frames.
        silenceOwed_ += framesPerTick_;
        const auto n = static_cast<std::size_t>(silenceOwed_);
        silenceOwed_ -= static_cast<double>(n);
        out.insert(out.end(), 2 * n, 0);
        return;
    }
    if (mp3_) {
        if (block.size() < 4) return;
        const auto seek = static_cast<std::int16_t>(block[2] | (block[3] << 8));
        if (!started_)
            skip_ =
                static_cast<std::size_t>(std::max<int>(fromFirstBlock_ ? latencySeek_ : seek, 0));
        block = block.subspan(4);
    }
    started_ = true;
    decoder_->feed(block);
    for (;;) {
        decoded_.clear();
        const std::size_t got = decoder_->decode(decoded_, kSliceFrames);
        if (got == 0) break;
        const auto channels = static_cast<std::size_t>(decoder_->channels());
        const std::size_t first = std::min(skip_, got);
        skip_ -= first;
        if (first == got) continue;
        if (!resampler_ || resampler_->inputRate() != decoder_->rate() ||
            resampler_->inputChannels() != decoder_->channels()) {
            if (resampler_) resampler_->flush(out);
            resampler_ = std::make_unique<Resampler>(decoder_->rate(), decoder_->channels());
        }
        resampler_->push(decoded_.data() + first * channels, got - first, out);
    }
}

}  // namespace swf::sound
