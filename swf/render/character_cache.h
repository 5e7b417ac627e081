#pragma once

// What the renderer builds from a movie's definitions and keeps between frames: decoded
// bitmaps by character id, prepared shapes by definition, and prepared morph shapes by
// definition and ratio.

#include <QImage>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

#include "swf/format/definitions.h"
#include "swf/render/prepared_shape.h"
#include "swf/render/render_warnings.h"

namespace swf {
struct Movie;
}

namespace swf::render {

class CharacterCache : public BitmapSource {
  public:
    CharacterCache(const Movie& movie, RenderWarnings& warnings);

    const QImage* bitmap(std::uint16_t id) override;
    const PreparedShape& shape(const ShapeDefinition& shape);
    const PreparedShape& morph(const MorphShapeDefinition& morph, std::uint16_t ratio);

    // Morph shapes shown at many ratios keep at most this many prepared ratios each.
    static constexpr std::size_t kMorphRatiosKept = 64;
    // Decoded bitmaps are kept up to this many bytes; past it the renderer starts afresh after
    // the frame (prepared brushes hold bitmaps too, so everything goes).
    static constexpr std::size_t kBitmapBytesKept = std::size_t{128} << 20;
    // Within one frame no bitmap is decoded once this many bytes are held, so that a small
    // movie claiming thousands of the largest bitmaps cannot exhaust memory.
    static constexpr std::size_t kBitmapBytesLimit = std::size_t{512} << 20;

    std::size_t bitmapBytes() const { return bitmapBytes_; }
    void clear();

  private:
    void countOwnTextures(const PreparedShape& shape);

    const Movie& movie_;
    RenderWarnings& warnings_;
    std::unordered_map<std::uint16_t, QImage> bitmaps_;  // null images for failures
    std::size_t bitmapBytes_ = 0;
    std::unordered_map<const ShapeDefinition*, PreparedShape> shapes_;
    std::unordered_map<const MorphShapeDefinition*, std::map<std::uint16_t, PreparedShape>> morphs_;
};

}  // namespace swf::render
