#include "swf/video/codec.h"

namespace swf::video {

bool isKnownCodec(int number) {
    return number >= int(Codec::SorensonH263) && number <= int(Codec::Avc);
}

const char* codecName(Codec codec) {
    switch (codec) {
        case Codec::SorensonH263:
            return "Sorenson H.263";
        case Codec::ScreenVideo:
            return "Screen Video";
        case Codec::Vp6:
            return "On2 VP6";
        case Codec::Vp6Alpha:
            return "On2 VP6 with alpha";
        case Codec::ScreenVideo2:
            return "Screen Video 2";
        case Codec::Avc:
            return "H.264";
    }
    return "unknown";
}

}  // namespace swf::video
