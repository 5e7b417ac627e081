#pragma once

// What scripts drew into clips (swf::Drawing), prepared to paint once per revision of each
// drawing and kept by instance; drawings of instances not drawn in a picture are forgotten
// after it.

#include <cstdint>
#include <unordered_map>

#include "swf/player/display_list.h"
#include "swf/render/prepared_shape.h"
#include "swf/render/render_warnings.h"

namespace swf::render {

class DrawingCache {
  public:
    DrawingCache(BitmapSource& bitmaps, RenderWarnings& warnings);

    // The prepared drawing of a clip that has one.
    const PreparedShape& shape(const DisplayObject& instance, const Drawing& drawing);
    void endPicture();
    void clear() { prepared_.clear(); }

  private:
    struct Entry {
        std::uint64_t revision = 0;
        std::uint64_t bitmapRevisions = 0;
        PreparedShape shape;
        bool drawn = false;
    };
    BitmapSource& bitmaps_;
    RenderWarnings& warnings_;
    std::unordered_map<std::uint64_t, Entry> prepared_;  // by instance id
};

}  // namespace swf::render
