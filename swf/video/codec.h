#pragma once

// The video codecs of movies and FLV files, by the number both use for them.

#include <cstdint>

namespace swf::video {

enum class Codec : std::uint8_t {
    SorensonH263 = 2,
    ScreenVideo = 3,
    Vp6 = 4,
    Vp6Alpha = 5,
    ScreenVideo2 = 6,
    Avc = 7,  // H.264, FLV only
};

// Whether a codec number names one we decode.
bool isKnownCodec(int number);
const char* codecName(Codec codec);

// Where the packets come from: a movie's VideoFrame tags and an FLV's video tags wrap the same
// codec data a little differently (VP6 in FLV carries a crop byte, H.264 a packet type).
enum class Container { Movie, Flv };

}  // namespace swf::video
