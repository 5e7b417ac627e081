#pragma once

// A live timeline: the movie's main timeline, a sprite instance's, or an empty clip a script
// made, with its playhead and its children. A button's up state is a clip with fixed content
// and no frames. Clips of one player share a PlayerContext.
//
// The children are of two kinds. Those the timeline placed follow it: entering a frame makes
// each depth that the frames between touch what the timeline index says it holds there (an
// instance whose placing tag is the same stays, so playing, seeking either way and looping
// all keep what persists). Those a script made (or moved to another depth) are the script's:
// the timeline never places over, moves or removes them.
//
// Depths are the file's. Scripts see depth - kScriptDepthOffset: the timeline's depths are
// negative to them, and removeMovieClip works on 0..1048575.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "swf/format/movie.h"
#include "swf/player/child_names.h"
#include "swf/player/display_list.h"
#include "swf/player/frame_script.h"
#include "swf/player/player_context.h"
#include "swf/player/timeline_index.h"

namespace swf {

constexpr int kScriptDepthOffset = 16384;
constexpr int kMaxDepth = kScriptDepthOffset + 2'130'690'045;
constexpr int kRemovableDepthFirst = kScriptDepthOffset;
constexpr int kRemovableDepthLast = kScriptDepthOffset + 1'048'575;

// The character of the main timeline and of the empty clips scripts make.
const Definition& emptyClipDefinition();

class MovieClip : public TimelineControl {
  public:
    // `movie` is the movie whose dictionary the clip's characters come from (numbered
    // `movieSerial` among the movies on stage).
    MovieClip(PlayerContext& context, DisplayObject& owner, TimelineIndex* index,
              int declaredFrames, int nesting, std::shared_ptr<const Movie> movie,
              std::uint64_t movieSerial);
    ~MovieClip() override;
    MovieClip(const MovieClip&) = delete;
    MovieClip& operator=(const MovieClip&) = delete;

    DisplayObject& instance() const { return owner_; }
    const DisplayList& displayList() const { return list_; }

    // The movie this timeline belongs to: the main one, or one loaded into this clip or an
    // ancestor.
    const Movie& movie() const { return *movie_; }
    const std::shared_ptr<const Movie>& sharedMovie() const { return movie_; }
    std::uint64_t movieSerial() const { return movieSerial_; }
    // True when a movie was loaded into this clip (or level): it is that movie's main timeline.
    bool holdsLoadedMovie() const { return ownIndex_ != nullptr; }
    // The character the movie exports under a linkage name (for attachMovie).
    std::optional<std::uint16_t> exportedCharacter(std::string_view name, bool caseSensitive) const;
    // The movie's size in bytes: as far as it has arrived, and in all (the header's length).
    std::int64_t bytesLoaded() const;
    std::int64_t bytesTotal() const;

    // The playhead. Frames count from 1; 0 while not even the first frame has arrived.
    int currentFrame() const override { return frame_ + 1; }
    // Frames the timeline has: while loading, the declared count (or more if more arrived).
    int frameCount() const;
    int framesAvailable() const { return index_ ? index_->availableFrames() : 1; }
    bool isPlaying() const { return playing_; }
    // A clip that loads keeps waiting at its last available frame instead of ending.
    bool isLoading() const { return loading_; }
    void setLoading(bool loading);
    // The frames of this clip's timeline (empty for buttons and empty clips).
    std::span<const Frame> frames() const;

    void play() override { setPlaying(true); }
    void stop() override { setPlaying(false); }
    // Clamps to the frames available; going to the current frame does nothing.
    void gotoFrame(int frame) override;
    bool gotoLabel(std::string_view label) override;
    void nextFrame();
    void prevFrame();

    // Moves the playhead one frame on, if playing. After the last frame comes the first when
    // `loop`, otherwise the clip stops there.
    void step(bool loop);
    // Whether step would move the playhead or stop the clip.
    bool wouldStep(bool loop) const;

    // Children, for scripts.
    DisplayObject* childAt(int depth) const;
    // The child of that name with the lowest depth; ASCII case is ignored unless asked not to.
    DisplayObject* childByName(std::string_view name, bool caseSensitive) const;
    // One past the highest depth in use, and at least kScriptDepthOffset.
    int nextHighestDepth() const;

    // Instances scripts make. Each goes to `depth` (0..kMaxDepth), removing what was there;
    // null when it cannot be made (no such character, a bad depth, the limits).
    DisplayObject* attach(std::uint16_t characterId, std::string_view name, int depth);
    DisplayObject* createEmptyClip(std::string_view name, int depth);
    // A text field without a character, `bounds` in twips (its own text comes with the
    // text objects).
    DisplayObject* createTextField(std::string_view name, int depth, const Rect& bounds);
    // A bitmap scripts made, shown at `depth` one pixel per 20 twips (attachBitmap).
    DisplayObject* attachBitmap(std::shared_ptr<const BitmapSurface> bitmap, int depth,
                                bool smoothing);
    // A copy of `source` (a child of this clip): same character, transform, clip events,
    // starting at its first frame.
    DisplayObject* duplicate(const DisplayObject& source, std::string_view name, int depth);
    // The clips inside a text field child that show its HTML's images (TextField::images), made
    // again from the field's list: one empty clip per image at kScriptDepthOffset + its index,
    // named by its id, holding the symbol its src names by linkage, or what the script engine
    // loads into it from there.
    void makeFieldImages(DisplayObject& field);
    // Removes a child a script may remove (at kRemovableDepthFirst..kRemovableDepthLast).
    bool remove(DisplayObject& child);
    // Moves a child to `depth`, swapping with what is there; both become the script's.
    bool swapDepths(DisplayObject& child, int depth);

    // A button's children become the records of one of its states (a ButtonRecord::States
    // bit); a record in both states keeps its instance.
    void showButtonState(std::uint8_t state);

  private:
    friend class Player;
    friend class DisplayObject;
    // The content becomes `movie` from its first frame (null: nothing, one empty frame); the
    // instance keeps its place, transform and name. `framesLoaded` frames are whole (-1: all).
    void replaceContent(std::shared_ptr<const Movie> movie, int framesLoaded);
    void setLoadProgress(int framesLoaded, bool complete, std::int64_t bytesLoaded);
    // The first frame of a movie loaded here has been placed, or an unloaded clip emptied.
    void contentArrived();
    // Builds the button's up state or other fixed content.
    void setFixedContent(const DepthTable& content);
    void enterFrame(int frame, FrameEntry how);
    void syncDepth(int depth);
    void syncAllDepths();
    DisplayObject* place(int depth, const Placement& placement, bool byTimeline);
    DisplayObject* adopt(int depth, const Placement& placement, const Definition* definition,
                         bool byTimeline, std::unique_ptr<Definition> own);
    void clearDepth(int depth);
    void setPlaying(bool playing);
    void updateStepping();
    void eraseChild(DisplayList::Map::iterator it);
    // A child's name changed from `oldName` (a child no longer on the list stays out).
    void childRenamed(DisplayObject& child, std::string_view oldName);
    void destroyTree(DisplayObject& object);
    // A duplicate's text fields take the state of the original's at the same depths.
    void copyFieldStates(const DisplayObject& from, DisplayObject& to);

    PlayerContext& context_;
    DisplayObject& owner_;
    std::shared_ptr<const Movie> movie_;
    std::uint64_t movieSerial_;
    std::unique_ptr<TimelineIndex> ownIndex_;  // the main timeline of a movie loaded here
    std::int64_t bytesLoaded_ = -1;            // -1: all of it
    TimelineIndex* index_;
    int declaredFrames_;
    int nesting_;
    DisplayList list_;
    ChildNames names_;  // list_'s children by name
    int frame_ = -1;
    bool playing_ = true;
    bool loading_ = false;
    bool steps_ = false;
    // Some placement was refused for the step's budget: the next frame change goes over every
    // depth instead of only those the frames between touch.
    bool incomplete_ = false;
};

}  // namespace swf
