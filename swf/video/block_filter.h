#pragma once

// A deblocking filter for pictures of codecs without one of their own (Sorenson H.263): the
// steps at the edges of the 8x8 blocks the codec coded, which its quantizer leaves, are
// smoothed over the two pixels each side, the way H.263's loop filter (Annex J) treats them;
// real edges, steps larger than the quantizer can make, are left alone. It works on the
// converted colour picture, so the decoder's reference frames stay as coded. Deringing smooths
// the small ripples a coarse quantizer leaves around edges inside blocks: a pixel whose 3x3
// neighbourhood varies by no more than a threshold takes the neighbourhood's weighted mean;
// anything varying more is detail and stays. Both keep premultiplied colour within alpha.

#include "swf/video/deblocking.h"
#include "swf/video/picture.h"

namespace swf::video {

// `quantizer` 1 to 31, as the picture header gives it: coarser quantizers smooth more;
// `scale` multiplies the strength the quantizer gives.
void deblockPicture(Picture& picture, int quantizer, int scale = 1);
void deringPicture(Picture& picture, int quantizer, Deringing deringing);
// The filters a deblocking level asks for, in order.
void filterPicture(Picture& picture, int quantizer, const PictureFilters& filters);

}  // namespace swf::video
