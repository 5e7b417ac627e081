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

namespace {

const char* undrawnFilterName(const Filter& f) {
    if (const auto* g = std::get_if<GradientFilter>(&f))
        return g->bevel ? "gradient bevel drawn with its end colours only" : nullptr;
    return nullptr;
}

void scanFilters(const std::vector<Filter>& filters, std::uint64_t key, RenderWarnings& out) {
    for (const Filter& f : filters)
        if (const char* name = undrawnFilterName(f)) out.add(name, key);
}

void scanTimeline(const Timeline& timeline, std::uint64_t owner, RenderWarnings& out) {
    std::uint64_t serial = 0;
    for (const Frame& frame : timeline.frames) {
        for (const ControlTag& tag : frame.tags) {
            ++serial;
            const auto* place = std::get_if<PlaceObject>(&tag);
            if (place && place->filters) scanFilters(*place->filters, (owner << 32) | serial, out);
        }
    }
}

}  // namespace

RenderWarnings findUndrawable(const Movie& movie) {
    RenderWarnings out;
    scanTimeline(movie.timeline, 0, out);
    for (const auto& [id, definition] : movie.dictionary.entries()) {
        if (const auto* sprite = std::get_if<SpriteDefinition>(&definition)) {
            scanTimeline(sprite->timeline, id + 1u, out);
        } else if (const auto* button = std::get_if<ButtonDefinition>(&definition)) {
            std::uint64_t n = 0;
            for (const auto& r : button->records)
                scanFilters(r.filters, ((id + 1ull) << 32) | ++n, out);
        } else if (const auto* bitmap = std::get_if<BitmapDefinition>(&definition)) {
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
