#pragma once

// A live timeline: the movie's main timeline or a sprite instance's, with its playhead and the
// display list its frames build. A button's up state is a clip with fixed content and no
// frames. Clips of one player share a PlayerContext.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string_view>

#include "swf/format/movie.h"
#include "swf/player/display_list.h"
#include "swf/player/frame_script.h"
#include "swf/player/timeline_index.h"

namespace swf {

class MovieClip;

// Bounds that keep a hostile movie from exhausting the player.
struct PlayerLimits {
    int maxNesting = 32;                 // sprites inside sprites
    std::size_t maxInstances = 100'000;  // display objects alive at once
    int maxScriptsPerStep = 10'000;      // frame scripts run by one advance or seek
};

// What the player left out of a movie, for a report such as quelmar-render's --info.
struct PlayerWarnings {
    std::set<std::uint16_t> undefinedCharacters;  // placed but not in the dictionary
    std::size_t instancesOverLimit = 0;           // placements refused at maxInstances
    std::size_t clipsTooDeep = 0;                 // sprites and buttons shown empty at maxNesting
    std::size_t scriptsCutOff = 0;                // frame scripts not run past maxScriptsPerStep
};

// State shared by every clip of one player.
struct PlayerContext {
    const Movie* movie = nullptr;
    PlayerLimits limits;
    FrameScriptRunner* scripts = nullptr;
    std::uint64_t version = 0;  // counts changes to anything drawn
    std::uint64_t tick = 0;     // counts advances; clips born in a tick sit it out
    std::uint64_t nextInstanceId = 1;
    std::size_t instances = 0;
    PlayerWarnings warnings;

    // Sprite timelines are indexed once per definition, on first use.
    TimelineIndex& spriteIndex(const SpriteDefinition& sprite);
    // Scripts of the frames entered, in the order entered; run after the display list is built.
    void queueScript(const std::shared_ptr<MovieClip>& clip, std::span<const std::uint8_t> actions);
    void runScripts();

  private:
    struct PendingScript {
        std::weak_ptr<MovieClip> clip;
        std::span<const std::uint8_t> actions;
    };
    std::map<std::uint16_t, std::unique_ptr<TimelineIndex>> spriteIndexes_;
    std::deque<PendingScript> pending_;
};

class MovieClip : public TimelineControl, public std::enable_shared_from_this<MovieClip> {
    struct Private {};

  public:
    // A clip that plays `index`'s frames, shown at its first frame (whose scripts are queued).
    static std::shared_ptr<MovieClip> create(PlayerContext& context, TimelineIndex& index,
                                             int declaredFrames, int nesting);
    // A clip whose content never changes.
    static std::shared_ptr<MovieClip> createFixed(PlayerContext& context, const DepthTable& content,
                                                  int nesting);
    MovieClip(Private, PlayerContext& context, TimelineIndex* index, int declaredFrames,
              int nesting);
    ~MovieClip() override;
    MovieClip(const MovieClip&) = delete;
    MovieClip& operator=(const MovieClip&) = delete;

    const DisplayList& displayList() const { return list_; }

    // Frames count from 1; 0 while not even the first frame has arrived.
    int currentFrame() const override { return frame_ + 1; }
    // Frames the timeline has: while loading, the declared count (or more if more arrived).
    int frameCount() const;
    int framesAvailable() const { return index_ ? index_->availableFrames() : 1; }
    bool isPlaying() const { return playing_; }
    // A clip that loads keeps waiting at its last available frame instead of ending.
    bool isLoading() const { return loading_; }
    void setLoading(bool loading) { loading_ = loading; }

    void play() override { playing_ = true; }
    void stop() override { playing_ = false; }
    // Clamps to the frames available; going to the current frame does nothing.
    void gotoFrame(int frame) override;
    bool gotoLabel(std::string_view label) override;

    // Moves the playhead one frame on, if playing. After the last frame comes the first when
    // `loop`, otherwise the clip stops there.
    void step(bool loop);
    // One tick of playback for this clip and the clips inside it: this clip steps first, then
    // each child that was on stage before this tick (sprites always loop).
    void advanceTree(bool loop);
    // Whether advanceTree would move any playhead or change any playing state.
    bool isAnimating(bool loop) const;

  private:
    void enterFrame(int frame);
    void syncDepth(int depth);
    void syncAll();
    void place(int depth, const Placement& placement);
    void erase(std::map<int, DisplayObject>::iterator it);

    PlayerContext& context_;
    TimelineIndex* index_;
    int declaredFrames_;
    int nesting_;
    std::uint64_t bornTick_;
    DepthTable table_;
    DisplayList list_;
    int frame_ = -1;
    bool playing_ = true;
    bool loading_ = false;
};

}  // namespace swf
