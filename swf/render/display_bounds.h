#pragma once

// The area a display object can draw into, in its own twips, for sizing the layers that blend
// modes and filters draw into.

#include <QRectF>

namespace swf {
class DisplayObject;
}

namespace swf::render {

class CharacterCache;

QRectF localBounds(const DisplayObject& object, CharacterCache& cache);

}  // namespace swf::render
