#pragma once

// What a video frame's own header says. Whether it can be decoded without the frames before
// it: seeking decodes from the nearest such frame at or before the one asked for; a frame that
// cannot be read counts as depending on the ones before.

#include <cstdint>
#include <optional>
#include <span>

#include "swf/video/codec.h"

namespace swf::video {

bool isKeyFrame(Codec codec, std::span<const std::uint8_t> packet);

// A Sorenson H.263 picture header's deblocking flag and quantizer (1 to 31); nothing when the
// header cannot be read.
struct SorensonPicture {
    bool deblocking = false;
    int quantizer = 0;
};
std::optional<SorensonPicture> readSorensonPicture(std::span<const std::uint8_t> packet);

}  // namespace swf::video
