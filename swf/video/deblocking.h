#pragma once

// Deblocking levels, numbered as a script's Video.deblocking and a stream header's deblocking
// field number them (0 leaves it to the stream, 1 is off, 2 to 6 on, each stronger than the
// one before), and what each does to the pictures of each codec.
//
// The codecs' own loop filters (VP6's and H.264's, inside libavcodec) are off at level 1 and
// as the stream codes them otherwise; the library offers no stronger setting. Our picture
// filters (block_filter.h) run on the decoded picture, never on the reference frames:
//   level 2  Sorenson H.263: the block-edge filter at the picture's quantizer. VP6: its loop
//            filter alone.
//   level 3  strong deblocking: H.263's edge filter at twice its strength; VP6 adds the edge
//            filter at its frame's quantizer.
//   level 4  as 3, plus fast deringing: flat areas inside blocks lose small ripples.
//   level 5  as 3, plus better deringing: ripples up to twice as large go.
//   level 6  as 5 with the edge filter one step stronger again.
// Screen Video is lossless and H.264's transform blocks are not 8x8: both get their codec's
// filter only.

#include <cstdint>
#include <span>

#include "swf/video/codec.h"

namespace swf::video {

enum class Deblocking { Off, AsCoded, On, Strong, StrongDering, StrongerDering, Strongest };

// A script's or stream header's number; 0 (and anything not 1 to 6) is as coded.
Deblocking deblockingLevel(int setting);

enum class Deringing { None, Fast, Better };

struct PictureFilters {
    int edgeStrength = 0;  // multiple of the edge filter's strength; 0: no edge filter
    Deringing deringing = Deringing::None;
    bool any() const { return edgeStrength > 0 || deringing != Deringing::None; }
};

// `headerAsks`: a Sorenson picture's own deblocking flag, which level AsCoded follows.
PictureFilters pictureFilters(Codec codec, Deblocking level, bool headerAsks);

// The quantizer our filters work from, on H.263's scale of 1 (fine) to 31 (coarse), read from
// a VP6 frame's first byte (its 6-bit quantizer runs the other way, 63 finest). 0 when the
// packet is too short.
int vp6FilterQuantizer(std::span<const std::uint8_t> frame);

}  // namespace swf::video
