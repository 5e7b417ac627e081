#include "swf/render/display_bounds.h"

#include <utility>

#include "swf/player/display_list.h"
#include "swf/player/instance_bounds.h"
#include "swf/render/character_cache.h"

namespace swf::render {

QRectF localBounds(const DisplayObject& object, CharacterCache& cache) {
    // A JPEG's size is known once it is decoded; one that does not decode covers nothing.
    const Box b = drawnBounds(object, [&cache](const BitmapDefinition& bitmap) {
        const QImage* image = cache.bitmap(bitmap.id);
        return image ? std::pair{image->width(), image->height()} : std::pair{0, 0};
    });
    return b.empty ? QRectF() : QRectF(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
}

}  // namespace swf::render
