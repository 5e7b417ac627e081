#pragma once

// A deblocking filter for pictures of codecs without one of their own (Sorenson H.263): the
// steps at the edges of the 8x8 blocks the codec coded, which its quantizer leaves, are
// smoothed over the two pixels each side, the way H.263's loop filter (Annex J) treats them;
// real edges, steps larger than the quantizer can make, are left alone. It works on the
// converted colour picture, so the decoder's reference frames stay as coded.

#include "swf/video/picture.h"

namespace swf::video {

// `quantizer` 1 to 31, as the picture header gives it: coarser quantizers smooth more.
void deblockPicture(Picture& picture, int quantizer);

}  // namespace swf::video
