#include "swf/video/deblocking.h"

#include <algorithm>

namespace swf::video {

Deblocking deblockingLevel(int setting) {
    switch (setting) {
        case 1:
            return Deblocking::Off;
        case 2:
            return Deblocking::On;
        case 3:
            return Deblocking::Strong;
        case 4:
            return Deblocking::StrongDering;
        case 5:
            return Deblocking::StrongerDering;
        case 6:
            return Deblocking::Strongest;
        default:
            return Deblocking::AsCoded;
    }
}

PictureFilters pictureFilters(Codec codec, Deblocking level, bool headerAsks) {
    const bool sorenson = codec == Codec::SorensonH263;
    const bool vp6 = codec == Codec::Vp6 || codec == Codec::Vp6Alpha;
    if (!sorenson && !vp6) return {};
    // The edge filter's strength at levels 2 to 6; VP6 starts from its own loop filter, one
    // step below Sorenson's.
    int edge = 0;
    Deringing deringing = Deringing::None;
    switch (level) {
        case Deblocking::Off:
            return {};
        case Deblocking::AsCoded:
            return {sorenson && headerAsks ? 1 : 0, Deringing::None};
        case Deblocking::On:
            edge = 1;
            break;
        case Deblocking::Strong:
            edge = 2;
            break;
        case Deblocking::StrongDering:
            edge = 2;
            deringing = Deringing::Fast;
            break;
        case Deblocking::StrongerDering:
            edge = 2;
            deringing = Deringing::Better;
            break;
        case Deblocking::Strongest:
            edge = 3;
            deringing = Deringing::Better;
            break;
    }
    return {vp6 ? edge - 1 : edge, deringing};
}

int vp6FilterQuantizer(std::span<const std::uint8_t> frame) {
    if (frame.empty()) return 0;
    const int qp = (frame[0] >> 1) & 0x3F;
    return std::clamp((63 - qp) / 2 + 1, 1, 31);
}

}  // namespace swf::video
