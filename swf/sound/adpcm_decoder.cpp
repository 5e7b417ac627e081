#include "swf/sound/adpcm_decoder.h"

#include <algorithm>

#include "swf/sound/adpcm_codec.h"

namespace swf::sound {

namespace {

constexpr int kFramesPerPacket = 4096;

}  // namespace

AdpcmDecoder::AdpcmDecoder(double rate, bool stereo) : rate_(rate), channels_(stereo ? 2 : 1) {}

void AdpcmDecoder::feed(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty()) units_.emplace_back(bytes.begin(), bytes.end());
}

std::uint32_t AdpcmDecoder::bits(int n) {
    const auto& data = units_.front();
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++bitPos_)
        v = (v << 1) | ((data[bitPos_ >> 3] >> (7 - (bitPos_ & 7))) & 1u);
    return v;
}

bool AdpcmDecoder::startUnit() {
    if (!bitsLeft(2)) return false;
    codeBits_ = static_cast<int>(bits(2)) + 2;
    unitStarted_ = true;
    framesLeftInPacket_ = 0;
    return true;
}

std::size_t AdpcmDecoder::decode(std::vector<std::int16_t>& out, std::size_t maxFrames) {
    std::size_t done = 0;
    while (done < maxFrames && !units_.empty()) {
        bool whole = unitStarted_ || startUnit();
        if (whole && framesLeftInPacket_ == 0) {
            // A packet header: each channel's first sample and step index, which is a frame.
            whole = bitsLeft(22u * static_cast<std::size_t>(channels_));
            for (int ch = 0; whole && ch < channels_; ++ch) {
                state_[ch].sample = static_cast<std::int16_t>(bits(16));
                state_[ch].index = std::min(static_cast<int>(bits(6)), 88);
                out.push_back(static_cast<std::int16_t>(state_[ch].sample));
            }
            if (whole) {
                framesLeftInPacket_ = kFramesPerPacket - 1;
                ++done;
            }
        }
        const std::size_t frameBits = static_cast<std::size_t>(codeBits_ * channels_);
        while (whole && done < maxFrames && framesLeftInPacket_ > 0) {
            if (!bitsLeft(frameBits)) {
                whole = false;
                break;
            }
            for (int ch = 0; ch < channels_; ++ch) {
                adpcmStep(state_[ch], bits(codeBits_), codeBits_);
                out.push_back(static_cast<std::int16_t>(state_[ch].sample));
            }
            --framesLeftInPacket_;
            ++done;
        }
        if (!whole) {
            units_.pop_front();
            bitPos_ = 0;
            unitStarted_ = false;
        }
    }
    return done;
}

}  // namespace swf::sound
