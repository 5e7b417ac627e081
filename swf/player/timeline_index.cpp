#include "swf/player/timeline_index.h"

#include <algorithm>
#include <variant>

namespace swf {
namespace {

// A snapshot is taken once the tags replayed since the last one outnumber the depths it would
// hold (and at least this many): replay from a snapshot then stays as short as a snapshot
// copy, and the snapshots together hold no more entries than the timeline has tags.
constexpr std::size_t kMinOpsPerSnapshot = 32;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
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
}

void applyPlace(DepthTable& table, const PlaceObject& tag, std::uint32_t serial) {
    const int depth = tag.depth;
    auto it = table.find(depth);
    if (tag.move && it != table.end()) {
        // A character id turns the move into a replace that keeps the properties the tag does
        // not give.
        Placement& p = it->second;
        if (tag.characterId) {
            p.characterId = *tag.characterId;
            p.serial = serial;
        }
        applyProperties(p, tag, serial);
        return;
    }
    // Moving an empty depth changes nothing, unless the tag names a character to put there.
    if (!tag.characterId) return;
    Placement p;
    p.serial = serial;
    p.characterId = *tag.characterId;
    applyProperties(p, tag, serial);
    table.insert_or_assign(depth, std::move(p));
}

}  // namespace

TimelineIndex::TimelineIndex(const std::vector<Frame>* frames) : frames_(frames) {}

int TimelineIndex::availableFrames() const {
    const int present = static_cast<int>(std::min<std::size_t>(frames_->size(), 1u << 30));
    return limit_ < 0 ? present : std::min(present, limit_);
}

void TimelineIndex::applyFrame(DepthTable& table, int frame, std::vector<int>* changed) {
    indexUpTo(frame);
    std::uint32_t serial = serialBase_[static_cast<std::size_t>(frame)];
    for (const ControlTag& tag : (*frames_)[static_cast<std::size_t>(frame)].tags) {
        if (const auto* place = std::get_if<PlaceObject>(&tag)) {
            applyPlace(table, *place, serial);
            if (changed) changed->push_back(place->depth);
        } else if (const auto* remove = std::get_if<RemoveObject>(&tag)) {
            table.erase(remove->depth);
            if (changed) changed->push_back(remove->depth);
        }
        ++serial;
    }
}

void TimelineIndex::indexUpTo(int frame) {
    while (indexedFrames() <= frame && indexedFrames() < availableFrames()) {
        const int next = indexedFrames();
        const std::uint32_t base =
            next == 0
                ? 1
                : serialBase_.back() + static_cast<std::uint32_t>((*frames_)[next - 1].tags.size());
        serialBase_.push_back(base);
        const auto& tags = (*frames_)[static_cast<std::size_t>(next)].tags;
        applyFrame(tail_, next);
        opsSinceSnapshot_ += tags.size();
        if (next == 0 || opsSinceSnapshot_ >= std::max(kMinOpsPerSnapshot, tail_.size())) {
            snapshots_.push_back({next, {tail_.begin(), tail_.end()}});
            opsSinceSnapshot_ = 0;
        }
    }
}

DepthTable TimelineIndex::tableAt(int frame) {
    indexUpTo(frame);
    frame = std::min(frame, indexedFrames() - 1);
    if (frame < 0) return {};
    auto after = std::upper_bound(snapshots_.begin(), snapshots_.end(), frame,
                                  [](int f, const Snapshot& s) { return f < s.frame; });
    const Snapshot& base = *std::prev(after);
    DepthTable table(base.table.begin(), base.table.end());
    for (int f = base.frame + 1; f <= frame; ++f) applyFrame(table, f);
    return table;
}

int TimelineIndex::frameOfLabel(std::string_view label) const {
    for (std::size_t f = 0; f < static_cast<std::size_t>(availableFrames()); ++f) {
        for (const ControlTag& tag : (*frames_)[f].tags) {
            const auto* own = std::get_if<FrameLabel>(&tag);
            if (own && equalsIgnoringCase(own->name, label)) return static_cast<int>(f);
        }
    }
    return -1;
}

}  // namespace swf
