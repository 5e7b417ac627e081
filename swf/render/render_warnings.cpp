#include "swf/render/render_warnings.h"

#include <variant>

#include "swf/format/movie.h"
#include "swf/render/bitmap_decode.h"
#include "swf/render/filters.h"
#include "swf/video/codec.h"

namespace swf::render {

void RenderWarnings::add(const std::string& kind, std::uint64_t key) {
    if (seen_.emplace(kind, key).second) ++counts_[kind];
}

void RenderWarnings::merge(const RenderWarnings& other) {
    for (const auto& k : other.seen_) add(k.first, k.second);
}

std::vector<std::string> RenderWarnings::lines() const {
    std::vector<std::string> out;
    for (const auto& [kind, n] : counts_) out.push_back(kind + ": " + std::to_string(n));
    return out;
}

RenderWarnings findUndrawable(const Movie& movie) {
    RenderWarnings out;
    for (const auto& [id, definition] : movie.dictionary.entries()) {
        if (const auto* bitmap = std::get_if<BitmapDefinition>(&definition)) {
            // Decoded one at a time and let go, to find the ones drawing would fail on.
            std::string why;
            if (decodeBitmap(*bitmap, movie.jpegTables, &why).isNull())
                out.add("bitmap not decoded (" + why + ")", id);
        } else if (const auto* video = std::get_if<VideoStreamDefinition>(&definition)) {
            if (!video::isKnownCodec(video->codec) || video->codec == int(video::Codec::Avc))
                out.add("video codec not decoded", id);
        }
    }
    return out;
}

}  // namespace swf::render
