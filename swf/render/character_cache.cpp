#include "swf/render/character_cache.h"

#include "swf/format/movie.h"
#include "swf/render/bitmap_decode.h"
#include "swf/render/morph_shape.h"

namespace swf::render {

CharacterCache::CharacterCache(const Movie& movie, RenderWarnings& warnings)
    : movie_(movie), warnings_(warnings) {}

const QImage* CharacterCache::bitmap(std::uint16_t id) {
    auto it = bitmaps_.find(id);
    if (it == bitmaps_.end()) {
        QImage image;
        if (const auto* def = movie_.dictionary.get<BitmapDefinition>(id)) {
            std::string why;
            image = decodeBitmap(*def, movie_.jpegTables, &why);
            if (image.isNull()) warnings_.add("bitmap not decoded (" + why + ")", id);
        }
        it = bitmaps_.emplace(id, std::move(image)).first;
    }
    return it->second.isNull() ? nullptr : &it->second;
}

const PreparedShape& CharacterCache::shape(const ShapeDefinition& def) {
    auto it = shapes_.find(&def);
    if (it == shapes_.end()) {
        it = shapes_.emplace(&def, prepareShape(def.shape, def.usesFillWindingRule, this)).first;
        if (it->second.missingBitmaps) warnings_.add("bitmap fill without its bitmap", def.id);
    }
    return it->second;
}

const PreparedShape& CharacterCache::morph(const MorphShapeDefinition& def, std::uint16_t ratio) {
    auto& ratios = morphs_[&def];
    auto it = ratios.find(ratio);
    if (it == ratios.end()) {
        if (ratios.size() >= kMorphRatiosKept) ratios.clear();
        it = ratios.emplace(ratio, prepareShape(interpolateMorph(def, ratio), false, this)).first;
    }
    return it->second;
}

}  // namespace swf::render
