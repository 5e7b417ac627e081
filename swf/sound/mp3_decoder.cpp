/*
 * Coded bytes wait in pending_ until decode() finds libmpg123 short of input, then go in one slice
 * at a time. Each decoded frame stays in the library's buffer, and decode() copies it out from
 * left_ over as many calls as the caller's limit needs. A new rate met partway through a call ends
 * that call and takes effect at the next. A decoding error reopens the handle; if that fails,
 * handle_ is null and decode() gives 0 from then on.
 */
#include "swf/sound/mp3_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <mutex>

namespace swf::sound {

namespace {

constexpr std::size_t kSliceBytes = 16 * 1024;

mpg123_handle* openHandle() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int err = 0;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h) return nullptr;
    // Stereo at whatever rate the frames have; no gapless trimming (movies state their own
    // seek samples); each frame decoded as soon as it is whole, as stream blocks come one a
    // frame.
    mpg123_param(h, MPG123_FLAGS, MPG123_FORCE_STEREO | MPG123_QUIET | MPG123_NO_READAHEAD, 0);
    // Clears the accepted formats so that only 16-bit stereo is let back in, at each rate the
    // library lists. decode() relies on this when it counts four bytes to a frame.
    mpg123_format_none(h);
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i)
        mpg123_format(h, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(h) != MPG123_OK) {
        mpg123_delete(h);
        return nullptr;
    }
    return h;
}

}  // namespace

Mp3Decoder::Mp3Decoder(double declaredRate) : handle_(openHandle()), rate_(declaredRate) {}

Mp3Decoder::~Mp3Decoder() {
    if (handle_) mpg123_delete(handle_);
}

void Mp3Decoder::feed(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty()) pending_.emplace_back(bytes.begin(), bytes.end());
}

bool Mp3Decoder::feedSlice() {
    if (pending_.empty()) return false;
    const auto& unit = pending_.front();
    // A unit of 40,000 bytes goes in as slices of 16,384, 16,384 and 7,232; the last one empties
    // the unit and resets the offset.
    const std::size_t n = std::min(kSliceBytes, unit.size() - pendingOffset_);
    mpg123_feed(handle_, unit.data() + pendingOffset_, n);
    pendingOffset_ += n;
    if (pendingOffset_ == unit.size()) {
        pending_.pop_front();
        pendingOffset_ = 0;
    }
    return true;
}

void Mp3Decoder::restart() {
    // After a decoding error the handle starts afresh on the bytes that follow.
    mpg123_close(handle_);
    if (mpg123_open_feed(handle_) != MPG123_OK) {
        mpg123_delete(handle_);
        handle_ = nullptr;
    }
    // left_ points into the handle's memory, so it must not outlive the stream that filled it.
    left_ = nullptr;
    leftFrames_ = 0;
}

std::size_t Mp3Decoder::decode(std::vector<std::int16_t>& out, std::size_t maxFrames) {
    if (!handle_) return 0;
    if (nextRate_ > 0) {
        rate_ = nextRate_;
        nextRate_ = 0;
    }
    std::size_t done = 0;
    int errorsInARow = 0;
    while (done < maxFrames) {
        if (leftFrames_ > 0) {
            const std::size_t n = std::min(leftFrames_, maxFrames - done);
            out.insert(out.end(), left_, left_ + 2 * n);
            left_ += 2 * n;
            leftFrames_ -= n;
            done += n;
            continue;
        }
        off_t frameNumber = 0;
        unsigned char* audio = nullptr;
        std::size_t bytes = 0;
        const int ret = mpg123_decode_frame(handle_, &frameNumber, &audio, &bytes);
        if (ret == MPG123_OK) {
            errorsInARow = 0;
            // The buffer is good only until the next frame is decoded. The branch above hands out
            // all of leftFrames_ before the loop gets back to the library.
            left_ = reinterpret_cast<const std::int16_t*>(audio);
            // Two channels of two bytes: 4,608 bytes are 1,152 frames.
            leftFrames_ = bytes / 4;
        } else if (ret == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(handle_, &rate, &channels, &encoding);
            // With nothing given yet, the new rate can hold for this whole call. Otherwise the
            // call ends here, so that its samples share the rate that rate() reports.
            if (done == 0) {
                rate_ = static_cast<double>(rate);
            } else if (rate != static_cast<long>(rate_)) {
                nextRate_ = static_cast<double>(rate);
                return done;
            }
        } else if (ret == MPG123_NEED_MORE) {
            if (!feedSlice()) return done;
        } else if (ret == MPG123_DONE) {
            return done;
        } else {
            // Bytes that are no MPEG audio: start over on what follows, or stop when nothing
            // does.
            restart();
            // Only a decoded frame clears the count, so the ninth error in a row ends the call.
            if (!handle_ || ++errorsInARow > 8 || !feedSlice()) return done;
        }
    }
    return done;
}

}  // namespace swf::sound
