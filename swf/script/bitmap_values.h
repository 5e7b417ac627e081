#pragma once

// BitmapData objects as other classes meet them: MovieClip.attachBitmap and beginBitmapFill
// take the pixels of one.

#include <memory>

#include "swf/format/filters.h"
#include "swf/player/bitmap_surface.h"
#include "swf/script/vm.h"

namespace swf::script {

// The pixels of a BitmapData object; null for anything else, an invalid or a disposed one.
std::shared_ptr<BitmapSurface> surfaceOf(const Value& v);

// A displacement filter's map over a BitmapData's pixels (null for anything else), and a
// BitmapData object over the pixels of such a map (undefined for another map).
std::shared_ptr<const DisplacementMapFilter::Map> filterMapOf(const Value& v);
Value bitmapDataOfMap(Vm& vm, const DisplacementMapFilter::Map* map);

}  // namespace swf::script
