#include "swf/sound/sound_clip.h"

#include <algorithm>

namespace swf::sound {

namespace {

constexpr std::size_t kSliceFrames = 4096;

}  // namespace

SoundClip::SoundClip(const SoundDefinition& definition, ClipLimits limits)
    : decoder_(makeSampleDecoder(
          {definition.format, definition.rateCode, definition.is16Bit, definition.stereo})),
      maxFrames_(static_cast<std::size_t>(std::max(0.0, limits.maxSeconds) * kOutputRate)) {
    if (!decoder_) {
        complete_ = true;  // a format this player does not know: silence
        return;
    }
    std::span<const std::uint8_t> data = definition.data;
    if (definition.format == SoundFormat::Mp3) {
        // MP3 sound data starts with the count of samples to skip (the encoder's delay).
        if (data.size() < 2) {
            complete_ = true;
            return;
        }
        const auto seek = static_cast<std::int16_t>(data[0] | (data[1] << 8));
        skipFrames_ = static_cast<std::size_t>(std::max<int>(seek, 0));
        data = data.subspan(2);
    }
    if (definition.sampleCount > 0) sourceLeft_ = definition.sampleCount;
    decoder_->feed(data);
}

void SoundClip::finish() {
    if (resampler_) resampler_->flush(samples_);
    if (samples_.size() > 2 * maxFrames_) samples_.resize(2 * maxFrames_);
    samples_.shrink_to_fit();
    complete_ = true;
}

void SoundClip::decodeSlice() {
    source_.clear();
    const std::size_t got = decoder_->decode(source_, kSliceFrames);
    if (got == 0) {
        finish();
        return;
    }
    const int channels = decoder_->channels();
    std::size_t first = std::min(skipFrames_, got);
    skipFrames_ -= first;
    const std::size_t use = std::min(got - first, sourceLeft_);
    sourceLeft_ -= use;
    if (use > 0) {
        if (!resampler_ || resampler_->inputRate() != decoder_->rate() ||
            resampler_->inputChannels() != channels) {
            if (resampler_) resampler_->flush(samples_);
            resampler_ = std::make_unique<Resampler>(decoder_->rate(), channels);
        }
        resampler_->push(source_.data() + first * static_cast<std::size_t>(channels), use,
                         samples_);
    }
    if (sourceLeft_ == 0 || samples_.size() >= 2 * maxFrames_) finish();
}

std::size_t SoundClip::prepare(std::size_t frames) {
    while (!complete_ && length() < frames) decodeSlice();
    return std::min(frames, length());
}

}  // namespace swf::sound
