#include "swf/sound/codec_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>

namespace swf::sound {

namespace {

constexpr std::size_t kNellyBlock = 64;
constexpr std::size_t kNellyBlocksAPacket = 16;

const AVCodec* findDecoder(CodecDecoder::Codec codec) {
    if (codec == CodecDecoder::Codec::Nellymoser)
        return avcodec_find_decoder(AV_CODEC_ID_NELLYMOSER);
    // The reference decoder (through libspeex) decodes every frame of a unit; FFmpeg's own
    // only the first.
    if (const AVCodec* c = avcodec_find_decoder_by_name("libspeex")) return c;
    return avcodec_find_decoder(AV_CODEC_ID_SPEEX);
}

std::int16_t fromFloat(float v) {
    if (!(v == v)) return 0;  // NaN
    return static_cast<std::int16_t>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

}  // namespace

CodecDecoder::CodecDecoder(Codec codec, double rate) : codec_(codec), rate_(rate) {
    // Damaged sound is expected input, not news for the terminal.
    av_log_set_level(AV_LOG_QUIET);
    const AVCodec* decoder = findDecoder(codec);
    if (!decoder) return;
    context_ = avcodec_alloc_context3(decoder);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!context_ || !frame_ || !packet_) return;
    context_->sample_rate = static_cast<int>(std::lround(rate));
    av_channel_layout_default(&context_->ch_layout, 1);
    if (avcodec_open2(context_, decoder, nullptr) < 0) avcodec_free_context(&context_);
}

CodecDecoder::~CodecDecoder() {
    avcodec_free_context(&context_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
}

void CodecDecoder::feed(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty()) pending_.emplace_back(bytes.begin(), bytes.end());
}

bool CodecDecoder::sendNext() {
    if (pending_.empty()) return false;
    const auto& unit = pending_.front();
    // Nellymoser goes in whole blocks, a few at a time; a Speex unit goes whole, then the
    // decoder is drained of the unit's later frames.
    std::size_t n = unit.size() - pendingOffset_;
    if (codec_ == Codec::Nellymoser)
        n = std::min(n / kNellyBlock, kNellyBlocksAPacket) * kNellyBlock;
    if (n > 0 && av_new_packet(packet_, static_cast<int>(n)) == 0) {
        std::copy_n(unit.data() + pendingOffset_, n, packet_->data);
        avcodec_send_packet(context_, packet_);
        av_packet_unref(packet_);
    }
    pendingOffset_ += n;
    if (n == 0 || pendingOffset_ >= unit.size()) {
        pending_.pop_front();
        pendingOffset_ = 0;
        if (codec_ == Codec::Speex) {
            avcodec_send_packet(context_, nullptr);
            draining_ = true;
        }
    }
    return true;
}

void CodecDecoder::takeFrame() {
    const int n = frame_->nb_samples;
    const auto format = static_cast<AVSampleFormat>(frame_->format);
    const std::uint8_t* p = frame_->data[0];
    for (int i = 0; i < n; ++i) {
        switch (format) {
            case AV_SAMPLE_FMT_S16:
            case AV_SAMPLE_FMT_S16P:
                ready_.push_back(reinterpret_cast<const std::int16_t*>(p)[i]);
                break;
            case AV_SAMPLE_FMT_FLT:
            case AV_SAMPLE_FMT_FLTP:
                ready_.push_back(fromFloat(reinterpret_cast<const float*>(p)[i]));
                break;
            default:
                ready_.push_back(0);
        }
    }
}

std::size_t CodecDecoder::decode(std::vector<std::int16_t>& out, std::size_t maxFrames) {
    if (!context_) return 0;
    std::size_t done = 0;
    while (done < maxFrames) {
        if (readyOffset_ < ready_.size()) {
            const std::size_t n = std::min(ready_.size() - readyOffset_, maxFrames - done);
            out.insert(out.end(), ready_.begin() + static_cast<std::ptrdiff_t>(readyOffset_),
                       ready_.begin() + static_cast<std::ptrdiff_t>(readyOffset_ + n));
            readyOffset_ += n;
            done += n;
            continue;
        }
        ready_.clear();
        readyOffset_ = 0;
        const int got = avcodec_receive_frame(context_, frame_);
        if (got == 0) {
            takeFrame();
            av_frame_unref(frame_);
            continue;
        }
        if (draining_ || got == AVERROR_EOF) {
            // The unit's last frames are out (or the decoder failed on them): ready for the
            // next unit.
            avcodec_flush_buffers(context_);
            draining_ = false;
        }
        if (!sendNext()) return done;
    }
    return done;
}

}  // namespace swf::sound
