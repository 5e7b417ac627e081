#include "swf/player/timeline_index.h"

#include <algorithm>
#include <optional>
#include <variant>

namespace swf {
namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    std::ranges::transform(out, out.begin(), [](char c) { return lowerAscii(c); });
    return out;
}

void applyProperties(Placement& p, const PlaceObject& tag, std::uint32_t serial) {
    p.revision = serial;
    if (tag.matrix) p.matrix = *tag.matrix;
    if (tag.colorTransform) p.colorTransform = *tag.colorTransform;
    if (tag.ratio) p.ratio = *tag.ratio;
    if (tag.clipDepth) p.clipDepth = *tag.clipDepth;
    if (tag.name) p.name = *tag.name;
    if (tag.blendMode) p.blendMode = *tag.blendMode;
    if (tag.filters) p.filters = *tag.filters;
    if (tag.cacheAsBitmap) p.cacheAsBitmap = *tag.cacheAsBitmap;
    if (tag.visible) p.visible = *tag.visible;
    if (tag.opaqueBackground) p.backgroundColor = tag.opaqueBackground;
}

// One tag applied to what a depth holds.
void applyPlace(std::optional<Placement>& slot, const PlaceObject& tag, std::uint32_t serial) {
    if (tag.move && slot) {
        // A character id turns the move into a replace that keeps the properties the tag does
        // not give.
        if (tag.characterId) {
            slot->characterId = *tag.characterId;
            slot->serial = serial;
            slot->clipActions = tag.clipActions;
        }
        applyProperties(*slot, tag, serial);
        return;
    }
    // Moving an empty depth changes nothing, unless the tag names a character to put there.
    if (!tag.characterId) return;
    Placement p;
    p.serial = serial;
    p.characterId = *tag.characterId;
    p.clipActions = tag.clipActions;
    applyProperties(p, tag, serial);
    slot = std::move(p);
}

template <class F>
void forEachDepthTag(const Frame& frame, F&& f) {
    for (const ControlTag& tag : frame.tags) {
        if (const auto* place = std::get_if<PlaceObject>(&tag)) {
            f(int(place->depth));
        } else if (const auto* remove = std::get_if<RemoveObject>(&tag)) {
            f(int(remove->depth));
        }
    }
}

}  // namespace

TimelineIndex::TimelineIndex(const std::vector<Frame>* frames) : frames_(frames) {}

int TimelineIndex::availableFrames() const {
    const int present = static_cast<int>(std::min<std::size_t>(frames_->size(), 1u << 30));
    return limit_ < 0 ? present : std::min(present, limit_);
}

void TimelineIndex::indexUpTo(int frame) {
    // What this frame's tags make of each depth they touch, starting from its last state.
    std::vector<std::pair<int, std::optional<Placement>>> touched;
    std::unordered_map<int, std::size_t> slotOfDepth;
    while (indexedFrames() <= frame && indexedFrames() < availableFrames()) {
        const int next = indexedFrames();
        const auto& tags = (*frames_)[static_cast<std::size_t>(next)].tags;
        serialBase_.push_back(next == 0
                                  ? 1
                                  : serialBase_.back() + static_cast<std::uint32_t>(
                                                             (*frames_)[next - 1].tags.size()));
        std::uint32_t serial = serialBase_.back();
        touched.clear();
        slotOfDepth.clear();
        auto slotFor = [&](int depth) -> std::optional<Placement>& {
            auto [slot, added] = slotOfDepth.try_emplace(depth, touched.size());
            if (!added) return touched[slot->second].second;
            std::optional<Placement> now;
            auto it = history_.find(depth);
            if (it != history_.end() && it->second.back().placement)
                now = *it->second.back().placement;
            return touched.emplace_back(depth, std::move(now)).second;
        };
        for (const ControlTag& tag : tags) {
            if (const auto* place = std::get_if<PlaceObject>(&tag)) {
                applyPlace(slotFor(place->depth), *place, serial);
            } else if (const auto* remove = std::get_if<RemoveObject>(&tag)) {
                slotFor(remove->depth).reset();
            } else if (const auto* label = std::get_if<FrameLabel>(&tag)) {
                labels_.try_emplace(lowerAscii(label->name), next);
            }
            ++serial;
        }
        for (auto& [depth, state] : touched) {
            auto known = history_.find(depth);
            const bool wasEmpty = known == history_.end() || !known->second.back().placement;
            if (!state && wasEmpty) continue;  // removing an empty depth
            if (state && !wasEmpty && known->second.back().placement->sameAs(*state)) continue;
            history_[depth].push_back(
                {next, state ? std::make_unique<const Placement>(std::move(*state)) : nullptr});
        }
    }
}

const Placement* TimelineIndex::placementAt(int depth, int frame) {
    indexUpTo(frame);
    auto it = history_.find(depth);
    if (it == history_.end()) return nullptr;
    const auto& changes = it->second;
    auto after = std::upper_bound(changes.begin(), changes.end(), frame,
                                  [](int f, const DepthChange& c) { return f < c.frame; });
    return after == changes.begin() ? nullptr : std::prev(after)->placement.get();
}

DepthTable TimelineIndex::tableAt(int frame) {
    indexUpTo(frame);
    DepthTable table;
    for (int depth : depthsEverUsed()) {
        if (const Placement* p = placementAt(depth, frame)) table.emplace(depth, *p);
    }
    return table;
}

std::vector<int> TimelineIndex::depthsTouched(int first, int last) {
    indexUpTo(last);
    last = std::min(last, indexedFrames() - 1);
    std::vector<int> depths;
    for (int f = std::max(0, first); f <= last; ++f)
        forEachDepthTag((*frames_)[static_cast<std::size_t>(f)],
                        [&](int depth) { depths.push_back(depth); });
    std::sort(depths.begin(), depths.end());
    depths.erase(std::unique(depths.begin(), depths.end()), depths.end());
    return depths;
}

std::vector<int> TimelineIndex::depthsEverUsed() const {
    std::vector<int> depths;
    depths.reserve(history_.size());
    for (const auto& entry : history_) depths.push_back(entry.first);
    std::sort(depths.begin(), depths.end());
    return depths;
}

int TimelineIndex::frameOfLabel(std::string_view label) {
    indexUpTo(availableFrames() - 1);
    auto it = labels_.find(lowerAscii(label));
    return it == labels_.end() || it->second >= availableFrames() ? -1 : it->second;
}

}  // namespace swf
