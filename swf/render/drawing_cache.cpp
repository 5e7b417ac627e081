#include "swf/render/drawing_cache.h"

#include <iterator>

namespace swf::render {

DrawingCache::DrawingCache(BitmapSource& bitmaps, RenderWarnings& warnings)
    : bitmaps_(bitmaps), warnings_(warnings) {}

const PreparedShape& DrawingCache::shape(const DisplayObject& instance, const Drawing& drawing) {
    auto [it, made] = prepared_.try_emplace(instance.id);
    Entry& e = it->second;
    if (made || e.revision != drawing.revision()) {
        // Fills drawn by script follow the even-odd rule.
        e.shape = prepareShape(drawing.shape(), false, &bitmaps_);
        e.revision = drawing.revision();
        if (drawing.droppedRecords() > 0)
            warnings_.add("drawing past its limits, partly left out", instance.id);
    }
    e.drawn = true;
    return e.shape;
}

void DrawingCache::endPicture() {
    for (auto it = prepared_.begin(); it != prepared_.end();) {
        if (!it->second.drawn) {
            it = prepared_.erase(it);
        } else {
            it->second.drawn = false;
            ++it;
        }
    }
}

}  // namespace swf::render
