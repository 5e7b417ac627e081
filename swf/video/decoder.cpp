#include "swf/video/decoder.h"

#include "swf/video/block_filter.h"
#include "swf/video/key_frame.h"

#include <cstring>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace swf::video {

namespace {

AVCodecID codecId(Codec codec) {
    switch (codec) {
        case Codec::SorensonH263:
            return AV_CODEC_ID_FLV1;
        case Codec::ScreenVideo:
            return AV_CODEC_ID_FLASHSV;
        case Codec::ScreenVideo2:
            return AV_CODEC_ID_FLASHSV2;
        case Codec::Vp6:
            return AV_CODEC_ID_VP6F;
        case Codec::Vp6Alpha:
            return AV_CODEC_ID_VP6A;
        case Codec::Avc:
            return AV_CODEC_ID_H264;
    }
    return AV_CODEC_ID_NONE;
}

// The codec library reports every damaged packet on standard error; a hostile movie would
// fill it. Our own answers (problem()) say what matters.
void silenceCodecLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

void premultiply(Picture& picture) {
    picture.opaque = true;
    for (int y = 0; y < picture.height; ++y) {
        std::uint32_t* row = &picture.pixels[std::size_t(y) * picture.stride];
        for (int x = 0; x < picture.width; ++x) {
            std::uint32_t& p = row[x];
            const std::uint32_t a = p >> 24;
            if (a == 255) continue;
            picture.opaque = false;
            auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            p = a << 24 | mul((p >> 16) & 0xFF) << 16 | mul((p >> 8) & 0xFF) << 8 | mul(p & 0xFF);
        }
    }
}

}  // namespace

struct Decoder::Impl {
    const AVCodec* codec = nullptr;
    AVCodecContext* context = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    std::vector<std::uint8_t> extradata;
    bool opened = false;

    ~Impl() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
    }

    bool open(const DecoderOptions& o, std::vector<std::uint8_t> extra) {
        avcodec_free_context(&context);
        opened = false;
        extradata = std::move(extra);
        if (!codec || !packet || !frame) return false;
        context = avcodec_alloc_context3(codec);
        if (!context) return false;
        // Pictures are decoded in order on a thread of our own choosing; the codec's own
        // threads would only add frames of delay.
        context->thread_count = 1;
        context->max_pixels = o.maxPixels;
        if (o.deblocking == Deblocking::Off) context->skip_loop_filter = AVDISCARD_ALL;
        if (!extradata.empty()) {
            context->extradata = static_cast<std::uint8_t*>(
                av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
            if (!context->extradata) return false;
            std::memcpy(context->extradata, extradata.data(), extradata.size());
            context->extradata_size = int(extradata.size());
        }
        opened = avcodec_open2(context, codec, nullptr) == 0;
        return opened;
    }
};

Decoder::Decoder(const DecoderOptions& options)
    : options_(options), impl_(std::make_unique<Impl>()) {
    silenceCodecLog();
    impl_->codec = avcodec_find_decoder(codecId(options.codec));
    // VP6 and H.264 in FLV get their set-up from the packets; the rest open now.
    impl_->open(options_, {});
}

Decoder::~Decoder() = default;

void Decoder::setDeblocking(Deblocking deblocking) {
    options_.deblocking = deblocking;
    if (impl_->context)
        impl_->context->skip_loop_filter =
            deblocking == Deblocking::Off ? AVDISCARD_ALL : AVDISCARD_DEFAULT;
}

void Decoder::reset() {
    if (impl_->opened) avcodec_flush_buffers(impl_->context);
}

bool Decoder::decode(std::span<const std::uint8_t> packet, bool key, Picture& out) {
    problem_.clear();
    Impl& d = *impl_;
    if (!d.codec) {
        problem_ = "no decoder for this codec";
        return false;
    }
    const bool vp6 = options_.codec == Codec::Vp6 || options_.codec == Codec::Vp6Alpha;
    if (vp6 && options_.container == Container::Flv) {
        // The first byte says how much to crop off the right and bottom of the coded blocks;
        // the decoder takes it as its set-up, so a change means opening it again.
        if (packet.empty()) {
            problem_ = "empty packet";
            return false;
        }
        if (d.extradata.size() != 1 || d.extradata[0] != packet[0]) d.open(options_, {packet[0]});
        packet = packet.subspan(1);
    } else if (options_.codec == Codec::Avc) {
        // Packet type, 24-bit composition time, then a decoder configuration (type 0) or
        // length-prefixed units (type 1); type 2 ends the sequence.
        if (packet.size() < 4) {
            problem_ = "H.264 packet too short";
            return false;
        }
        const std::uint8_t type = packet[0];
        packet = packet.subspan(4);
        if (type == 0) {
            if (!d.open(options_, {packet.begin(), packet.end()}))
                problem_ = "H.264 configuration refused";
            return false;
        }
        if (type != 1) return false;
    }
    if (!d.opened) {
        problem_ = "decoder could not be set up";
        return false;
    }
    if (packet.empty()) {
        problem_ = "empty packet";
        return false;
    }
    if (av_new_packet(d.packet, int(packet.size())) < 0) {
        problem_ = "out of memory";
        return false;
    }
    std::memcpy(d.packet->data, packet.data(), packet.size());
    if (key) d.packet->flags |= AV_PKT_FLAG_KEY;
    const int sent = avcodec_send_packet(d.context, d.packet);
    av_packet_unref(d.packet);
    if (sent < 0 && sent != AVERROR(EAGAIN)) {
        problem_ = "damaged packet";
        return false;
    }
    bool got = false;
    while (avcodec_receive_frame(d.context, d.frame) == 0) {
        got = true;
        // Only the newest picture is kept; the codecs of this era give one per packet.
        const bool crop = vp6 && options_.container == Container::Movie;
        const int w =
            crop && options_.width > 0 ? std::min(options_.width, d.frame->width) : d.frame->width;
        const int h = crop && options_.height > 0 ? std::min(options_.height, d.frame->height)
                                                  : d.frame->height;
        const AVPixFmtDescriptor* desc =
            av_pix_fmt_desc_get(static_cast<AVPixelFormat>(d.frame->format));
        if (w <= 0 || h <= 0 || !desc || std::int64_t(w) * h > options_.maxPixels) {
            problem_ = "picture size refused";
            got = false;
            av_frame_unref(d.frame);
            continue;
        }
        d.scaler = sws_getCachedContext(d.scaler, w, h, AVPixelFormat(d.frame->format), w, h,
                                        AV_PIX_FMT_RGB32, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!d.scaler) {
            problem_ = "picture format not converted";
            got = false;
            av_frame_unref(d.frame);
            continue;
        }
        out.width = w;
        out.height = h;
        out.stride = (w + 15) / 16 * 16;
        out.pixels.resize(std::size_t(out.stride) * h);
        std::uint8_t* planes[4] = {reinterpret_cast<std::uint8_t*>(out.pixels.data()), nullptr,
                                   nullptr, nullptr};
        int strides[4] = {out.stride * 4, 0, 0, 0};
        sws_scale(d.scaler, d.frame->data, d.frame->linesize, 0, h, planes, strides);
        if (desc->flags & AV_PIX_FMT_FLAG_ALPHA) {
            premultiply(out);
        } else {
            for (std::uint32_t& p : out.pixels) p |= 0xFF000000u;
            out.opaque = true;
        }
        av_frame_unref(d.frame);
    }
    if (!got && problem_.empty() && sent < 0) problem_ = "damaged packet";
    if (got && options_.deblocking != Deblocking::Off) {
        if (options_.codec == Codec::SorensonH263) {
            const std::optional<SorensonPicture> header = readSorensonPicture(packet);
            const PictureFilters filters =
                pictureFilters(options_.codec, options_.deblocking, header && header->deblocking);
            filterPicture(out, header ? header->quantizer : 8, filters);
        } else if (vp6) {
            // The colour frame's header: after the alpha plane's offset in VP6 with alpha.
            const auto frame =
                options_.codec == Codec::Vp6Alpha && packet.size() > 3 ? packet.subspan(3) : packet;
            filterPicture(out, vp6FilterQuantizer(frame),
                          pictureFilters(options_.codec, options_.deblocking, false));
        }
    }
    return got;
}

}  // namespace swf::video
