#pragma once

// Which part of the stage changed between two pictures of a player. The tracker keeps what each
// instance drew at the last look (its depth, character, matrix, colour transform, ratio, blend
// mode, filters, the masks over it, what scripts changed in it, and where on the stage it
// reached) and compares the display list with that at the next, so every way of changing the
// stage is caught alike: the timeline, seeks, scripts and sprites playing.
//
//   swf::DamageTracker damage;
//   ... player.advance();
//   const swf::Damage d = damage.update(player);
//   if (d.everything) drawAll(); else for (const swf::Rect& r : d.areas) redraw(r);
//
// An area is in stage twips; pixels a filter spreads further than the stage scale accounts
// for are `devicePixels`, to be added around each area once it is mapped onto the device.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "swf/format/geometry.h"
#include "swf/player/drawn_extent.h"

namespace swf {

class Player;
class DisplayObject;
class DisplayList;

struct Damage {
    bool everything = false;  // the first picture, a new background, or a reach without bounds
    std::vector<Rect> areas;  // stage twips, each rounded outward; none when nothing changed
    int devicePixels = 0;     // device pixels to grow every area by, beyond anti-aliasing
    bool none() const { return !everything && areas.empty(); }
};

class DamageTracker {
  public:
    // Separate changed areas kept apart before they are merged into one.
    static constexpr std::size_t kMaxAreas = 8;

    // What changed since the last call; everything on the first.
    Damage update(const Player& player);
    // The next update reports everything (the picture it compares with was lost).
    void reset();

  private:
    // What one instance drew, as the tracker last saw it.
    struct Seen {
        const void* definition = nullptr;
        int depth = 0;
        std::uint64_t parent = 0;
        Matrix matrix;
        ColorTransform colorTransform;
        std::uint16_t ratio = 0, clipDepth = 0;
        std::uint8_t blendMode = 0;
        std::uint64_t masks = 0;  // the masks in force over it
        std::uint64_t changes = 0;
        std::vector<Filter> filters;
        Box reach;             // stage twips, its own filters' and its layers' spread included
        int devicePixels = 0;  // its filters' and its layers' spread beyond the stage scale
        bool unbounded = false;
        bool container = false;
        std::uint64_t pass = 0;
    };
    struct Walk;

    std::unordered_map<std::uint64_t, Seen> seen_;
    DrawnExtents extents_;  // by definition: forgotten when loaded movies leave
    std::uint64_t moviesUnloaded_ = 0;
    std::uint64_t pass_ = 0;
    std::uint64_t version_ = 0;
    Rgba background_;
    bool looked_ = false;
};

// How far a placement's filters spread its picture: `twips` scaled with the view, plus
// `devicePixels` whatever the view.
struct FilterReach {
    double twips = 0;
    int devicePixels = 0;
};
FilterReach filterReach(const std::vector<Filter>& filters);

}  // namespace swf
