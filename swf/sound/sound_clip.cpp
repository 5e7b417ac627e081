/*
 * Decodes a sound on demand into samples_, as stereo at the output rate. prepare() calls
 * decodeSlice() until enough frames are there; each slice goes from the decoder, past the skipped
 * start, through the resampler. A clip from a file also pulls newly arrived bytes through
 * feedArrived() when the decoder runs dry. finish() sets complete_, after which nothing more is
 * decoded.
 */
#include "swf/sound/sound_clip.h"

#include <algorithm>

#include "swf/sound/mp3_file.h"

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
        // The count is signed; a negative one skips nothing.
        const auto seek = static_cast<std::int16_t>(data[0] | (data[1] << 8));
        skipFrames_ = static_cast<std::size_t>(std::max<int>(seek, 0));
        data = data.subspan(2);
    }
    // Counted in source frames, after the skipped ones and before resampling.
    if (definition.sampleCount > 0) sourceLeft_ = definition.sampleCount;
    decoder_->feed(data);
}

// The 44,100 Hz given here is only the declared rate; the decoder takes the real one from the
// file's frames.
SoundClip::SoundClip(std::shared_ptr<const LoadedSound> file, ClipLimits limits)
    : decoder_(makeSampleDecoder({SoundFormat::Mp3, 3, true, true})),
      maxFrames_(static_cast<std::size_t>(std::max(0.0, limits.maxSeconds) * kOutputRate)),
      file_(std::move(file)) {
    if (!decoder_ || !file_) complete_ = true;
}

bool SoundClip::feedArrived() {
    if (fileEnded_) return false;
    arrived_.clear();
    const bool ended = file_->read(fileRead_, arrived_);
    std::span<const std::uint8_t> fresh = arrived_;
    if (fileRead_ == 0 && !fresh.empty()) {
        // A leading ID3v2 tag is no sound; its size is known once its header is in.
        const auto tag = id3v2Size(fresh);
        // fileRead_ stays 0, so the next call reads from the start again and sees the header
        // whole.
        if (!tag && !ended) return true;  // not enough to tell yet: nothing taken
        fileSkip_ = tag.value_or(0);
    }
    fileRead_ += fresh.size();
    // A tag may span several reads: with 3,000 bytes to skip and 1,000 arrived, all are dropped
    // and 2,000 remain to skip.
    const std::size_t skip = std::min(fileSkip_, fresh.size());
    fileSkip_ -= skip;
    if (skip < fresh.size()) decoder_->feed(fresh.subspan(skip));
    fileEnded_ = ended;
    return !ended;
}

void SoundClip::finish() {
    // The tail must be added before the cut, or it could take the clip past its limit.
    if (resampler_) resampler_->flush(samples_);
    if (samples_.size() > 2 * maxFrames_) samples_.resize(2 * maxFrames_);
    samples_.shrink_to_fit();
    complete_ = true;
}

bool SoundClip::decodeSlice() {
    source_.clear();
    std::size_t got = decoder_->decode(source_, kSliceFrames);
    if (got == 0 && file_) {
        const bool more = feedArrived();
        got = decoder_->decode(source_, kSliceFrames);
        // Returns without setting complete_, so a later prepare() can go on when more bytes are
        // in.
        if (got == 0 && more) return false;  // waiting for the file
    }
    if (got == 0) {
        finish();
        return false;
    }
    const int channels = decoder_->channels();
    // The skip may outlast a slice: 5,000 frames take a full slice of 4,096 and then 904 of the
    // next.
    std::size_t first = std::min(skipFrames_, got);
    skipFrames_ -= first;
    const std::size_t use = std::min(got - first, sourceLeft_);
    sourceLeft_ -= use;
    if (use > 0) {
        if (!resampler_ || resampler_->inputRate() != decoder_->rate() ||
            resampler_->inputChannels() != channels) {
            // The old resampler's tail comes out first, so that samples stay in order when the
            // rate or channel count changes.
            if (resampler_) resampler_->flush(samples_);
            resampler_ = std::make_unique<Resampler>(decoder_->rate(), channels);
        }
        resampler_->push(source_.data() + first * static_cast<std::size_t>(channels), use,
                         samples_);
    }
    if (sourceLeft_ == 0 || samples_.size() >= 2 * maxFrames_) finish();
    return true;
}

std::size_t SoundClip::prepare(std::size_t frames) {
    while (!complete_ && length() < frames)
        if (!decodeSlice()) break;
    // Fewer than asked means that the clip has ended or is waiting for its file.
    return std::min(frames, length());
}

}  // namespace swf::sound
