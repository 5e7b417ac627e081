#pragma once

// BitmapData objects as other classes meet them: MovieClip.attachBitmap and beginBitmapFill
// take the pixels of one.

#include <memory>

#include "swf/player/bitmap_surface.h"
#include "swf/script/vm.h"

namespace swf::script {

// The pixels of a BitmapData object; null for anything else, an invalid or a disposed one.
std::shared_ptr<BitmapSurface> surfaceOf(const Value& v);

}  // namespace swf::script
