/*
 * Makes sound data for tests and measures sound that was decoded. Tones are synthesised as
 * interleaved 16-bit samples, then encoded through libavcodec or by the ADPCM encoder here; the
 * bytes can go into a DefineSound that is parsed back, or between ID3 tags as an MP3 file. The
 * measuring functions expect interleaved stereo and use thresholds, so that small coding errors do
 * not disturb the pitch or the audible range they report.
 */
#include "sound_fixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "swf/format/movie.h"
#include "swf/sound/adpcm_codec.h"

namespace swf::testing {

// Returns frames * channels samples. A positive rightHz changes the second channel only; otherwise
// all channels share one pitch. The amplitude is a fraction of full scale and must stay within -1
// to 1 to fit 16 bits: 0.5 peaks at lround(16383.5) = 16384.
Samples tone(double hz, double rate, std::size_t frames, int channels, double rightHz,
             double amplitude) {
    Samples out;
    out.reserve(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        for (int ch = 0; ch < channels; ++ch) {
            const double f = ch == 1 && rightHz > 0 ? rightHz : hz;
            const double v = amplitude * std::sin(2 * std::numbers::pi * f * i / rate);
            out.push_back(static_cast<std::int16_t>(std::lround(v * 32767)));
        }
    }
    return out;
}

// Returns the encoder's packets joined end to end, with no container around them. Input goes in as
// whole frames, the last one filled up with silence, so the decoded sound can be longer than the
// samples given.
Bytes encodeWith(const std::string& encoderName, const Samples& samples, int rate, int channels,
                 int* delay) {
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName.c_str());
    if (!codec) throw std::runtime_error("no encoder " + encoderName);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->sample_rate = rate;
    av_channel_layout_default(&c->ch_layout, channels);
    // Each encoder takes its own sample layout: the first it offers.
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    if (encoderName == "libmp3lame") c->bit_rate = rate >= 32000 ? 128000 : 64000;
    if (encoderName == "libspeex") c->bit_rate = 24000;
    AVDictionary* options = nullptr;
    // A Speex sound is one unit of frames (as many as the encoder packs).
    if (encoderName == "libspeex") av_dict_set(&options, "frames_per_packet", "8", 0);
    const int opened = avcodec_open2(c, codec, &options);
    av_dict_free(&options);
    if (opened < 0) throw std::runtime_error("cannot open " + encoderName);
    // Opening the encoder sets initial_padding and frame_size, so both are read only after it.
    if (delay) *delay = c->initial_padding;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    Bytes out;
    // One frame may yield no packet or several, so packets are taken until the encoder wants more
    // input or reports its end.
    auto drain = [&] {
        while (avcodec_receive_packet(c, packet) == 0) {
            out.insert(out.end(), packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
    };
    const std::size_t total = samples.size() / static_cast<std::size_t>(channels);
    // Encoders that take any frame length report 0. With frames of 1152, 2500 samples need three:
    // the last starts at 2304 and holds 196 samples and 956 zeros.
    const int frameSize = c->frame_size > 0 ? c->frame_size : 1024;
    for (std::size_t at = 0; at < total; at += static_cast<std::size_t>(frameSize)) {
        // The unref at the end of each pass clears these fields along with the buffer, so they are
        // set again for every frame.
        frame->nb_samples = frameSize;
        frame->format = c->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &c->ch_layout);
        frame->sample_rate = rate;
        av_frame_get_buffer(frame, 0);
        for (int i = 0; i < frameSize; ++i) {
            for (int ch = 0; ch < channels; ++ch) {
                const std::size_t k = at + static_cast<std::size_t>(i);
                const std::int16_t s =
                    k < total ? samples[k * static_cast<std::size_t>(channels) + ch] : 0;
                // Interleaved formats hold all channels in data[0]; planar ones, ending in P, have
                // one plane per channel. Floats are scaled to -1..1, and the 32-bit case moves the
                // sample into the upper half: -32768 * 65536 is exactly the lowest 32-bit value.
                switch (c->sample_fmt) {
                    case AV_SAMPLE_FMT_S16:
                        reinterpret_cast<std::int16_t*>(frame->data[0])[i * channels + ch] = s;
                        break;
                    case AV_SAMPLE_FMT_S16P:
                        reinterpret_cast<std::int16_t*>(frame->data[ch])[i] = s;
                        break;
                    case AV_SAMPLE_FMT_FLT:
                        reinterpret_cast<float*>(frame->data[0])[i * channels + ch] = s / 32768.0f;
                        break;
                    case AV_SAMPLE_FMT_FLTP:
                        reinterpret_cast<float*>(frame->data[ch])[i] = s / 32768.0f;
                        break;
                    case AV_SAMPLE_FMT_S32P:
                        reinterpret_cast<std::int32_t*>(frame->data[ch])[i] = s * 65536;
                        break;
                    default:
                        throw std::runtime_error("unexpected sample format");
                }
            }
        }
        frame->pts = static_cast<std::int64_t>(at);
        avcodec_send_frame(c, frame);
        av_frame_unref(frame);
        drain();
    }
    // A null frame marks the end of input and makes the encoder release what it still holds;
    // without it the tail of the sound would be missing.
    avcodec_send_frame(c, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&c);
    return out;
}

// Walks from header to header, using each frame's computed length to find the next. Where no
// usable header stands it moves on by one byte, which skips tags in front of or between frames.
// The tables and lengths are those of Layer III. A frame that would run past the end stops the
// walk and is dropped.
std::vector<Bytes> splitMp3Frames(const Bytes& mp3) {
    static constexpr int kBitrates1[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                           112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr int kBitrates2[16] = {0,  8,  16, 24,  32,  40,  48,  56,
                                           64, 80, 96, 112, 128, 144, 160, 0};
    static constexpr int kRates[3][3] = {
        {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    std::vector<Bytes> frames;
    std::size_t at = 0;
    while (at + 4 <= mp3.size()) {
        // A header starts with eleven set bits: all of one byte and the top three of the next.
        if (mp3[at] != 0xff || (mp3[at + 1] & 0xe0) != 0xe0) {
            ++at;
            continue;
        }
        const int version = (mp3[at + 1] >> 3) & 3;  // 3: MPEG 1, 2: MPEG 2, 0: MPEG 2.5
        const int bitrateIndex = mp3[at + 2] >> 4, rateIndex = (mp3[at + 2] >> 2) & 3;
        // These values are reserved or give no bitrate to compute with. A zero bitrate would also
        // make the length 0 or 1, and at length 0 the loop would stand still.
        if (version == 1 || rateIndex == 3 || bitrateIndex == 0 || bitrateIndex == 15) {
            ++at;
            continue;
        }
        const bool mpeg1 = version == 3;
        const int rate = kRates[mpeg1 ? 0 : version == 2 ? 1 : 2][rateIndex];
        const int kbps = (mpeg1 ? kBitrates1 : kBitrates2)[bitrateIndex];
        // A frame holds 1152 samples in MPEG 1 and 576 otherwise; divided by 8 bits and multiplied
        // by 1000 that gives the factors. 128 kbit/s at 44100 Hz is 144000 * 128 / 44100 = 417
        // bytes, or 418 with the padding bit set.
        const std::size_t length = static_cast<std::size_t>((mpeg1 ? 144000 : 72000) * kbps / rate +
                                                            ((mp3[at + 2] >> 1) & 1));
        if (at + length > mp3.size()) break;
        frames.emplace_back(mp3.begin() + static_cast<std::ptrdiff_t>(at),
                            mp3.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return frames;
}

namespace {

// Packs values with the highest bit first and leaves the unused low bits of the last byte zero:
// put(2, 2) then put(5, 3) gives 10101000, or 0xA8. Taking the bytes moves them out without
// resetting the bit count, so a sink serves for one stream.
class BitSink {
  public:
    void put(std::uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (count_ % 8 == 0) out_.push_back(0);
            if ((value >> i) & 1) out_.back() |= static_cast<std::uint8_t>(0x80 >> (count_ % 8));
            ++count_;
        }
    }
    Bytes take() { return std::move(out_); }

  private:
    Bytes out_;
    std::size_t count_ = 0;
};

}  // namespace

// The stream opens with codeBits - 2 in two bits, so codeBits must be 2 to 5, and there is state
// for at most two channels. Codes of the channels alternate frame by frame.
Bytes encodeAdpcm(const Samples& samples, int channels, int codeBits) {
    BitSink sink;
    sink.put(static_cast<std::uint32_t>(codeBits - 2), 2);
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    sound::AdpcmChannel state[2];
    for (std::size_t i = 0; i < frames; ++i) {
        for (int ch = 0; ch < channels; ++ch) {
            const int target = samples[i * static_cast<std::size_t>(channels) + ch];
            // Frames 0, 4096, 8192 and so on start a block: each channel stores its sample whole
            // with its step index instead of a code. The index carries over from the previous
            // block.
            if (i % 4096 == 0) {
                state[ch] = {target, std::min(state[ch].index, 63)};  // 6 bits hold it
                sink.put(static_cast<std::uint16_t>(target), 16);
                sink.put(static_cast<std::uint32_t>(state[ch].index), 6);
                continue;
            }
            // The code whose result, with the best code after it, comes nearest over two
            // samples: choosing by one sample alone can starve the step size.
            const std::size_t next = std::min(i + 1, frames - 1);
            // The last frame has none after it, so its own sample is the target for both steps.
            const int nextTarget = samples[next * static_cast<std::size_t>(channels) + ch];
            std::uint32_t best = 0;
            int bestError = INT32_MAX;
            // Trials run on copies, leaving the channel's state alone until a code is chosen. With
            // 5 bits this tries 32 * 32 = 1024 pairs per sample.
            for (std::uint32_t code = 0; code < (1u << codeBits); ++code) {
                sound::AdpcmChannel trial = state[ch];
                sound::adpcmStep(trial, code, codeBits);
                int nextError = INT32_MAX;
                for (std::uint32_t after = 0; after < (1u << codeBits); ++after) {
                    sound::AdpcmChannel second = trial;
                    sound::adpcmStep(second, after, codeBits);
                    nextError = std::min(nextError, std::abs(second.sample - nextTarget));
                }
                const int error = std::abs(trial.sample - target) + nextError;
                if (error < bestError) {
                    bestError = error;
                    best = code;
                }
            }
            // The state advances by the chosen code, not to the wanted sample, so it stays equal
            // to a decoder's and later codes can correct the error.
            sound::adpcmStep(state[ch], best, codeBits);
            sink.put(best, codeBits);
        }
    }
    return sink.take();
}

// Sends the sound through a whole movie and the real parser, so that tests get a definition as a
// movie would supply it. Returned by value, as the pointer leads into the local movie.
SoundDefinition soundDefinition(int format, int rateCode, bool is16Bit, bool stereo,
                                std::uint32_t sampleCount, const Bytes& data) {
    MovieBuilder movie;
    movie.tag(kDefineSound, defineSound(1, format, rateCode, is16Bit, stereo, sampleCount, data));
    movie.showFrame();
    const Movie parsed = parseMovie(movie.build());
    const auto* sound = parsed.dictionary.get<SoundDefinition>(1);
    if (!sound) throw std::runtime_error("the DefineSound did not read back");
    return *sound;
}

// The range counts stereo frames and excludes its end. A crossing counts only after the signal has
// been below -1000, so anything quieter measures as 0.
double measuredHz(const Samples& stereo, int channel, std::size_t from, std::size_t to,
                  double rate) {
    // Rising crossings with hysteresis, so that coding noise near zero adds none.
    constexpr int kHysteresis = 1000;
    int crossings = 0;
    bool low = false;
    std::size_t first = 0, last = 0;
    for (std::size_t i = from; i < to && 2 * i + 1 < stereo.size(); ++i) {
        const int v = stereo[2 * i + static_cast<std::size_t>(channel)];
        if (v < -kHysteresis) low = true;
        if (low && v > kHysteresis) {
            low = false;
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    }
    if (crossings < 2) return 0;
    // N crossings enclose N - 1 periods: 11 crossings over 1000 frames at 44100 Hz give 10 * 44100
    // / 1000 = 441 Hz.
    return (crossings - 1) * rate / static_cast<double>(last - first);
}

// Measures each full tenth of a second separately, 4410 frames at 44100 Hz, and takes the middle
// result, so a few disturbed windows do not shift it. A remainder shorter than a window is left
// out; a range with no full window is measured whole.
double medianHz(const Samples& stereo, int channel, std::size_t from, std::size_t to, double rate) {
    const auto window = static_cast<std::size_t>(rate / 10);
    std::vector<double> found;
    for (std::size_t at = from; at + window <= to; at += window)
        found.push_back(measuredHz(stereo, channel, at, at + window, rate));
    if (found.empty()) return measuredHz(stereo, channel, from, to, rate);
    std::nth_element(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(found.size() / 2),
                     found.end());
    // With an even number of windows this is the upper of the two middle values.
    return found[found.size() / 2];
}

// Both channels count: halving the sample index gives the frame, so sample 7 lies in frame 3 and
// sets the end to 4, one past it. If nothing exceeds the threshold, the result keeps its defaults.
Audible audibleSpan(const Samples& stereo, int threshold) {
    Audible a;
    bool seen = false;
    for (std::size_t i = 0; i < stereo.size(); ++i) {
        if (std::abs(stereo[i]) > threshold) {
            if (!seen) a.begin = i / 2;
            seen = true;
            a.end = i / 2 + 1;
        }
    }
    return a;
}

namespace {

// UTF-8 text as code points (the fixtures' own texts are well formed).
std::vector<std::uint32_t> codePoints(const std::string& text) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
        // The lead byte keeps 5, 4 or 3 payload bits for one, two or three bytes that follow, and
        // each of those adds six. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        std::uint32_t v = extra ? c & (0x3fu >> extra) : c;
        for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < text.size(); ++k)
            v = v << 6 | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3f);
        out.push_back(v);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// The encoding is the number ID3v2 uses: 3 keeps UTF-8 as it is, 1 writes little-endian UTF-16
// after a byte order mark, and other values write one byte per character. Characters must fit one
// 16-bit unit or one byte respectively. No terminator is added.
Bytes encodedText(const std::string& text, int encoding) {
    Bytes out;
    if (encoding == 3) return Bytes(text.begin(), text.end());
    if (encoding == 1) {
        out = {0xff, 0xfe};
        for (std::uint32_t c : codePoints(text)) {
            out.push_back(static_cast<std::uint8_t>(c & 0xff));
            out.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        return out;
    }
    for (std::uint32_t c : codePoints(text)) out.push_back(static_cast<std::uint8_t>(c));
    return out;
}

// Writes the highest byte first. Syncsafe sizes use seven bits per byte, so no byte can look like
// the start of an MP3 header: 300 in four bytes is 00 00 02 2C, against 00 00 01 2C plain.
void putSize(Bytes& out, std::size_t size, int bytes, bool syncsafe) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(syncsafe ? (size >> (7 * i)) & 0x7f
                                                         : (size >> (8 * i)) & 0xff));
}

}  // namespace

Bytes mp3File(double hz, double seconds, const Bytes& before, const Bytes& after) {
    const auto frames = static_cast<std::size_t>(seconds * 44100);
    Bytes out = before;
    const Bytes body = encodeWith("libmp3lame", tone(hz, 44100, frames), 44100, 1);
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), after.begin(), after.end());
    return out;
}

// Version 2 has three-letter frame ids, three-byte sizes and no flags; later ones have four-letter
// ids, four-byte sizes and two flag bytes. The ids passed in must already suit the version.
Bytes id3v2Tag(int version, const std::vector<std::pair<std::string, std::string>>& frames,
               int encoding) {
    Bytes body;
    for (const auto& [id, text] : frames) {
        Bytes data = {static_cast<std::uint8_t>(encoding)};
        // Comment frames carry a language and a description before the text. A zero ends the
        // description, two bytes wide in UTF-16.
        if (id == "COMM" || id == "COM") {
            data.insert(data.end(), {'e', 'n', 'g'});
            const Bytes nothing = encodedText("", encoding);
            data.insert(data.end(), nothing.begin(), nothing.end());
            data.push_back(0);
            if (encoding == 1) data.push_back(0);
        }
        const Bytes t = encodedText(text, encoding);
        data.insert(data.end(), t.begin(), t.end());
        body.insert(body.end(), id.begin(), id.end());
        putSize(body, data.size(), version == 2 ? 3 : 4, version == 4);
        if (version > 2) body.insert(body.end(), {0, 0});
        body.insert(body.end(), data.begin(), data.end());
    }
    body.insert(body.end(), 16, 0);  // padding
    Bytes out = {'I', 'D', '3', static_cast<std::uint8_t>(version), 0, 0};
    // This size covers frames and padding but not the ten header bytes, and is syncsafe in every
    // version, unlike the frame sizes.
    putSize(out, body.size(), 4, true);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The fields add up to 128 bytes: 3 + 30 + 30 + 30 + 4 + 28 + 3. Readers look for the tag exactly
// that far from the end, so nothing may follow it in a file.
Bytes id3v1Tag(const std::string& title, const std::string& artist, const std::string& album,
               const std::string& year, const std::string& comment, int track, int genre) {
    Bytes out = {'T', 'A', 'G'};
    auto field = [&](const std::string& text, std::size_t size) {
        Bytes f = encodedText(text, 0);
        // Longer text is cut, and text that fills its field has no closing zero.
        f.resize(size, 0);
        out.insert(out.end(), f.begin(), f.end());
    };
    field(title, 30);
    field(artist, 30);
    field(album, 30);
    field(year, 4);
    field(comment, 28);
    // This zero tells readers that the next byte is a track number, which is why the comment gets
    // 28 bytes instead of 30.
    out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(track));
    out.push_back(static_cast<std::uint8_t>(genre));
    return out;
}

}  // namespace swf::testing
