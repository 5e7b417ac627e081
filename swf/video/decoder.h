#pragma once

// One video stream's decoder, on FFmpeg's libavcodec. Packets go in one at a time in stream
// order; each may give a picture. Damaged packets give none and leave the decoder able to go
// on; reset() forgets the reference frames before decoding starts again at a key frame.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "swf/video/codec.h"
#include "swf/video/deblocking.h"
#include "swf/video/picture.h"

namespace swf::video {

// Pictures larger than this are refused before anything is allocated for them: 4096x2304 is
// well past what any Flash-era video holds.
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{4096} * 2304;

// Deblocking (deblocking.h): the codec's own filter where it has one (H.264's and VP6's loop
// filter), and our filters on the picture (block_filter.h) for Sorenson H.263 and, at the
// stronger levels, VP6. As coded, the H.263 filter runs for the pictures whose header asks for
// it and the loop filters as the stream says.

struct DecoderOptions {
    Codec codec = Codec::SorensonH263;
    Container container = Container::Movie;
    // The size a movie's stream header declares. VP6 in a movie codes whole 16-pixel blocks
    // and is cropped to it; other codecs' pictures keep their own size. 0: as decoded.
    int width = 0, height = 0;
    Deblocking deblocking = Deblocking::AsCoded;
    std::int64_t maxPixels = kMaxPicturePixels;
};

class Decoder {
  public:
    explicit Decoder(const DecoderOptions& options);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Decodes one packet: a VideoFrame tag's data, or an FLV video tag's body after its first
    // byte. `key` says the packet starts a sequence the next ones may build on (Screen Video 2
    // keeps such a frame for them). True when a picture came out (written to `out`).
    bool decode(std::span<const std::uint8_t> packet, bool key, Picture& out);
    void reset();
    // From the next packet on; a sequence decoded partly each way differs from both, so
    // callers change it before the key frame they decode from.
    void setDeblocking(Deblocking deblocking);

    const DecoderOptions& options() const { return options_; }
    // Why the last packet gave no picture (empty when it did, or when it needed none).
    const std::string& problem() const { return problem_; }

  private:
    struct Impl;
    DecoderOptions options_;
    std::unique_ptr<Impl> impl_;
    std::string problem_;
};

}  // namespace swf::video
