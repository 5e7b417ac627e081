#include "swf/sound/aac_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cmath>

namespace swf::sound {

namespace {

// A configuration is a few bytes; more is damage.
constexpr std::size_t kMaxConfig = 64;

std::int16_t fromFloat(float v) {
    if (!(v == v)) return 0;  // NaN
    return static_cast<std::int16_t>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

}  // namespace

AacDecoder::AacDecoder() {
    av_log_set_level(AV_LOG_QUIET);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
}

AacDecoder::~AacDecoder() {
    avcodec_free_context(&context_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
}

void AacDecoder::open(std::span<const std::uint8_t> config) {
    avcodec_free_context(&context_);
    ready_.clear();
    readyOffset_ = 0;
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_AAC);
    if (!decoder || config.empty() || config.size() > kMaxConfig || !frame_ || !packet_) return;
    context_ = avcodec_alloc_context3(decoder);
    if (!context_) return;
    auto* extra =
        static_cast<std::uint8_t*>(av_mallocz(config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!extra) {
        avcodec_free_context(&context_);
        return;
    }
    std::copy(config.begin(), config.end(), extra);
    context_->extradata = extra;
    context_->extradata_size = static_cast<int>(config.size());
    if (avcodec_open2(context_, decoder, nullptr) < 0) {
        avcodec_free_context(&context_);
        return;
    }
    const int channels = context_->ch_layout.nb_channels;
    if (context_->sample_rate > 0 && context_->sample_rate <= 96000) rate_ = context_->sample_rate;
    // Surround sound plays its first two channels.
    channels_ = channels == 1 ? 1 : 2;
}

void AacDecoder::feed(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    if (bytes[0] == 0) {
        // Units queued before belong to the old configuration: decoded first.
        pending_.emplace_back(bytes.begin(), bytes.end());
        return;
    }
    if (bytes[0] == 1 && bytes.size() > 1) pending_.emplace_back(bytes.begin(), bytes.end());
}

void AacDecoder::takeFrame() {
    const int n = frame_->nb_samples;
    const int have = frame_->ch_layout.nb_channels;
    if (n <= 0 || have <= 0) return;
    const auto format = static_cast<AVSampleFormat>(frame_->format);
    const bool planar = av_sample_fmt_is_planar(format);
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < channels_; ++c) {
            const int channel = std::min(c, have - 1);
            const int index = planar ? i : i * have + channel;
            const std::uint8_t* plane = frame_->data[planar ? channel : 0];
            switch (format) {
                case AV_SAMPLE_FMT_FLT:
                case AV_SAMPLE_FMT_FLTP:
                    ready_.push_back(fromFloat(reinterpret_cast<const float*>(plane)[index]));
                    break;
                case AV_SAMPLE_FMT_S16:
                case AV_SAMPLE_FMT_S16P:
                    ready_.push_back(reinterpret_cast<const std::int16_t*>(plane)[index]);
                    break;
                default:
                    ready_.push_back(0);
            }
        }
    }
}

std::size_t AacDecoder::decode(std::vector<std::int16_t>& out, std::size_t maxFrames) {
    const auto ch = static_cast<std::size_t>(channels_);
    std::size_t done = 0;
    while (done < maxFrames) {
        if (readyOffset_ < ready_.size()) {
            const std::size_t n = std::min((ready_.size() - readyOffset_) / ch, maxFrames - done);
            if (n == 0) break;
            out.insert(out.end(), ready_.begin() + static_cast<std::ptrdiff_t>(readyOffset_),
                       ready_.begin() + static_cast<std::ptrdiff_t>(readyOffset_ + n * ch));
            readyOffset_ += n * ch;
            done += n;
            continue;
        }
        ready_.clear();
        readyOffset_ = 0;
        if (context_ && avcodec_receive_frame(context_, frame_) == 0) {
            takeFrame();
            av_frame_unref(frame_);
            continue;
        }
        if (pending_.empty()) return done;
        // A new configuration may change the format: the frames before it go out first.
        if (pending_.front()[0] == 0 && done > 0) return done;
        std::vector<std::uint8_t> unit = std::move(pending_.front());
        pending_.pop_front();
        const std::span<const std::uint8_t> data = std::span(unit).subspan(1);
        if (unit[0] == 0) {
            open(data);
            continue;
        }
        if (!context_ || av_new_packet(packet_, static_cast<int>(data.size())) != 0) continue;
        std::copy(data.begin(), data.end(), packet_->data);
        avcodec_send_packet(context_, packet_);
        av_packet_unref(packet_);
    }
    return done;
}

}  // namespace swf::sound
