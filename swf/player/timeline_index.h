#pragma once

// What a timeline's control tags say is on stage at each frame, before any instance exists.
// A TimelineIndex reads one timeline (the movie's or a sprite's) once and keeps snapshots of
// its depth table every so often, so that the table at any frame costs one snapshot copy and
// a short replay instead of a replay from the first frame.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "swf/format/filters.h"
#include "swf/format/geometry.h"
#include "swf/format/timeline.h"

namespace swf {

// The state of one depth as the timeline defines it. Tags are numbered through the timeline;
// `serial` names the tag that put the current instance there (a move keeps it, a place or a
// replace gives a new one), so two placements with the same serial are the same instance, and
// `revision` names the last tag that changed it, so two with the same serial and revision are
// equal in every property.
struct Placement {
    std::uint32_t serial = 0;
    std::uint32_t revision = 0;
    std::uint16_t characterId = 0;
    Matrix matrix;
    ColorTransform colorTransform;
    std::uint16_t ratio = 0;
    std::uint16_t clipDepth = 0;
    std::string name;
    BlendMode blendMode = BlendMode::Normal;
    std::vector<Filter> filters;
    bool cacheAsBitmap = false;
    bool visible = true;
    bool sameAs(const Placement& o) const { return serial == o.serial && revision == o.revision; }
};

using DepthTable = std::map<int, Placement>;

class TimelineIndex {
  public:
    explicit TimelineIndex(const std::vector<Frame>* frames);

    // Frames indexed so far; the index reads frames lazily up to the ones asked for, so that a
    // movie still arriving can be indexed as its frames come in.
    int indexedFrames() const { return static_cast<int>(serialBase_.size()); }
    int availableFrames() const;
    // A movie still arriving may hold frames whose definitions are not all in; the player
    // caps the frames it reads to those the loader reports whole.
    void limitAvailableFrames(int frames) { limit_ = frames; }
    const Frame& frame(int frame) const { return (*frames_)[static_cast<std::size_t>(frame)]; }

    // The depth table after frames 0..frame (counted from 0) have been applied.
    DepthTable tableAt(int frame);
    // Applies one frame to a table; `changed` (if given) receives each depth it touched.
    void applyFrame(DepthTable& table, int frame, std::vector<int>* changed = nullptr);

    // The frame (from 0) whose label matches, ignoring ASCII case; -1 if none.
    int frameOfLabel(std::string_view label) const;

  private:
    struct Snapshot {
        int frame = 0;
        std::vector<std::pair<int, Placement>> table;
    };
    void indexUpTo(int frame);

    const std::vector<Frame>* frames_;
    std::vector<std::uint32_t> serialBase_;  // per frame: control tags before it, plus one
    std::vector<Snapshot> snapshots_;
    DepthTable tail_;  // the table at the last indexed frame
    std::size_t opsSinceSnapshot_ = 0;
    int limit_ = -1;
};

}  // namespace swf
