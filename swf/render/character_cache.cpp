#include "swf/render/character_cache.h"

#include "swf/format/movie.h"
#include "swf/render/bitmap_decode.h"
#include "swf/render/morph_shape.h"

namespace swf::render {

namespace {

bool isOpaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 255) return false;
    }
    return true;
}

}  // namespace

CharacterCache::CharacterCache(const Movie& movie, RenderWarnings& warnings)
    : movie_(movie), warnings_(warnings) {}

const QImage* CharacterCache::bitmap(std::uint16_t id) {
    auto it = bitmaps_.find(id);
    if (it == bitmaps_.end()) {
        if (bitmapBytes_ >= kBitmapBytesLimit) {
            // Not kept as a failure: once the renderer starts afresh it may decode.
            warnings_.add("bitmap over the memory budget not drawn", id);
            return nullptr;
        }
        QImage image;
        if (const auto* def = movie_.dictionary.get<BitmapDefinition>(id)) {
            std::string why;
            image = decodeBitmap(*def, movie_.jpegTables, &why);
            if (image.isNull()) warnings_.add("bitmap not decoded (" + why + ")", id);
            // Opaque bitmaps are kept without alpha: the painter copies them instead of
            // blending, and fills of them count as opaque where two fills meet.
            if (!image.isNull() && isOpaque(image))
                image = image.convertToFormat(QImage::Format_RGB32);
        }
        bitmapBytes_ += std::size_t(image.sizeInBytes());
        it = bitmaps_.emplace(id, std::move(image)).first;
    }
    return it->second.isNull() ? nullptr : &it->second;
}

void CharacterCache::countOwnTextures(const PreparedShape& shape) {
    // Clipped bitmap fills carry a bordered copy of their bitmap.
    for (const PreparedItem& item : shape.items) {
        const FillType t = item.fill.style.type;
        if ((t == FillType::ClippedBitmap || t == FillType::NonSmoothedClippedBitmap) &&
            !item.fill.missing)
            bitmapBytes_ += std::size_t(item.fill.brush.textureImage().sizeInBytes());
    }
}

void CharacterCache::clear() {
    bitmaps_.clear();
    shapes_.clear();
    morphs_.clear();
    bitmapBytes_ = 0;
}

const PreparedShape& CharacterCache::shape(const ShapeDefinition& def) {
    auto it = shapes_.find(&def);
    if (it == shapes_.end()) {
        it = shapes_.emplace(&def, prepareShape(def.shape, def.usesFillWindingRule, this)).first;
        countOwnTextures(it->second);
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
        countOwnTextures(it->second);
    }
    return it->second;
}

}  // namespace swf::render
