#pragma once

// What a timeline's control tags say is on stage at each frame, before any instance exists.
// A TimelineIndex reads one timeline (the movie's or a sprite's) once, lazily as frames are
// asked for (a movie still arriving is indexed as its frames come in), and keeps for every
// depth the history of what its tags made of it: frame by frame, the placement after that
// frame's tags, or nothing once removed. So what a depth holds at any frame is one binary
// search, and a clip that changes frames looks only at the depths that the frames between
// touch, however many the timeline holds.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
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
    std::optional<Rgba> backgroundColor;  // opaqueBackground
    // The clip event handlers of the PlaceObject that made the instance (they live in the
    // movie's timeline, which outlives every player of it).
    std::span<const ClipAction> clipActions;
    bool sameAs(const Placement& o) const { return serial == o.serial && revision == o.revision; }
};

using DepthTable = std::map<int, Placement>;

class TimelineIndex {
  public:
    explicit TimelineIndex(const std::vector<Frame>* frames);

    // Frames indexed so far.
    int indexedFrames() const { return static_cast<int>(serialBase_.size()); }
    int availableFrames() const;
    // A movie still arriving may hold frames whose definitions are not all in; the player
    // caps the frames it reads to those the loader reports whole.
    void limitAvailableFrames(int frames) { limit_ = frames; }
    const Frame& frame(int frame) const { return (*frames_)[static_cast<std::size_t>(frame)]; }
    // The frames available.
    std::span<const Frame> frames() const {
        return {frames_->data(), static_cast<std::size_t>(availableFrames())};
    }

    // What `depth` holds once frames 0..frame (counted from 0) are applied; null when empty.
    // The placement stays where it is for the life of the index.
    const Placement* placementAt(int depth, int frame);
    // Every depth's placement at a frame.
    DepthTable tableAt(int frame);
    // The depths that the tags of frames first..last (inclusive, from 0) place, move or
    // remove, ascending and each once.
    std::vector<int> depthsTouched(int first, int last);
    // Every depth any indexed frame has touched, ascending.
    std::vector<int> depthsEverUsed() const;

    // The frame (from 0) whose label matches, ignoring ASCII case; -1 if none.
    int frameOfLabel(std::string_view label);

  private:
    struct DepthChange {
        int frame = 0;
        std::unique_ptr<const Placement> placement;  // null: removed
    };
    void indexUpTo(int frame);

    const std::vector<Frame>* frames_;
    std::vector<std::uint32_t> serialBase_;  // per frame: control tags before it, plus one
    std::unordered_map<int, std::vector<DepthChange>> history_;
    std::unordered_map<std::string, int> labels_;  // lower-cased; the first frame wins
    int limit_ = -1;
};

}  // namespace swf
