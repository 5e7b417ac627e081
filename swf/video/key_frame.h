#pragma once

// Whether a movie's video frame can be decoded without the frames before it, read from the
// frame's own header. Seeking decodes from the nearest such frame at or before the one asked
// for; a frame that cannot be read counts as depending on the ones before.

#include <cstdint>
#include <span>

#include "swf/video/codec.h"

namespace swf::video {

bool isKeyFrame(Codec codec, std::span<const std::uint8_t> packet);

}  // namespace swf::video
