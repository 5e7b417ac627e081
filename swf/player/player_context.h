#pragma once

// State shared by every clip of one player: limits, warnings, the instance registry, the clips
// that move on each tick, and the work of the step in progress in its phases (see
// script_runner.h for their order).

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "swf/format/movie.h"
#include "swf/player/drawing.h"
#include "swf/player/instance_handle.h"
#include "swf/player/script_runner.h"
#include "swf/player/timeline_index.h"

namespace swf {

class TextMeasurer;

// Bounds that keep a hostile movie from exhausting the player.
struct PlayerLimits {
    int maxNesting = 32;                 // clips inside clips
    std::size_t maxInstances = 100'000;  // display objects alive at once
    // The work one advance, seek or command may do: each instance made or removed, each depth
    // a frame change looks at and each load or enterFrame event costs one, each script run
    // costs scriptWork.
    std::size_t maxStepWork = 250'000;
    std::size_t scriptWork = 25;
};

// What the player left out of a movie, for a report such as quelmar-render's --info.
struct PlayerWarnings {
    std::set<std::uint16_t> undefinedCharacters;  // placed but not in the dictionary
    std::size_t instancesOverLimit = 0;           // placements refused at maxInstances
    std::size_t instancesOverBudget = 0;          // placements refused past a step's work
    std::size_t clipsTooDeep = 0;                 // clips and buttons shown empty at maxNesting
    std::size_t scriptsCutOff = 0;                // scripts and events dropped past a step's work
    std::size_t bitmapWorkRefused = 0;            // BitmapData operations past a tick's pixels
};

struct PlayerContext {
    const Movie* movie = nullptr;
    PlayerLimits limits;
    ScriptRunner* scripts = nullptr;
    std::vector<MediaObserver*> media;
    std::uint64_t version = 0;  // counts changes to anything drawn
    std::uint64_t tick = 0;     // counts advances; clips born in a tick sit it out
    std::uint64_t nextInstanceId = 1;
    std::size_t instances = 0;
    InstanceRegistry registry;
    PlayerWarnings warnings;
    // What scripts' drawings hold together.
    DrawingBudget drawingBudget;
    // Lays out text fields for their metrics (text_field.h); null: estimated.
    TextMeasurer* textMeasurer = nullptr;
    // The pixels BitmapData operations (noise, fills, copies, draws) may touch in one tick; what
    // comes past it is left out and counted.
    static constexpr std::uint64_t kBitmapWorkPerTick = std::uint64_t{1} << 26;
    bool spendBitmapWork(std::uint64_t pixels) {
        if (bitmapWorkTick_ != tick) {
            bitmapWorkTick_ = tick;
            bitmapWorkUsed_ = 0;
        }
        if (pixels > kBitmapWorkPerTick - bitmapWorkUsed_) {
            ++warnings.bitmapWorkRefused;
            return false;
        }
        bitmapWorkUsed_ += pixels;
        return true;
    }
    // Counts the changes of the bitmaps scripts make (each holds it weakly); part of the version.
    std::shared_ptr<std::uint64_t> bitmapChanges = std::make_shared<std::uint64_t>(0);

    // Sprite timelines are indexed once per definition of each movie on stage (the main one is
    // movie 0, every movie loaded into a clip or a level gets a number of its own), on first use.
    TimelineIndex& spriteIndex(std::uint64_t movieSerial, const SpriteDefinition& sprite);
    std::uint64_t newMovieSerial() { return nextMovieSerial_++; }
    // The movie has left the stage: its sprites' indexes go, and its init actions run again if
    // it comes back.
    void forgetMovie(std::uint64_t movieSerial);
    // Loaded movies that have left the stage (their definitions freed) so far.
    std::uint64_t moviesForgotten() const { return moviesForgotten_; }

    // The step's work budget. A step begun from a script's call is part of the step running.
    void beginStep() {
        if (!runningScripts_) workLeft_ = limits.maxStepWork;
    }
    bool spend(std::size_t units);
    void spendAnyway(std::size_t units) { workLeft_ -= std::min(workLeft_, units); }
    std::size_t workLeft() const { return workLeft_; }

    // Clips that move on when the tick comes (playing, with more than one frame), and those
    // that want enterFrame; both by instance id, which is birth order.
    void setSteps(DisplayObject& clip, bool steps);
    void setWantsEnterFrame(DisplayObject& instance, bool wants);
    bool anyClipSteps() const { return !stepping_.empty(); }
    bool anyEnterFrame() const { return !enterFrame_.empty(); }
    std::vector<InstanceHandle> steppingClips() const;
    // Queues the enterFrame calls of a tick.
    void queueEnterFrames();

    void queueInitAction(MovieClip& timeline, const DoInitAction& action);
    void queueLoad(DisplayObject& clip);
    void queueFrameScript(MovieClip& clip, std::span<const std::uint8_t> actions);
    // The pointer's work, run with the queued actions in the order queued: button actions on
    // a timeline, a transition for the script runner, a mouse event.
    void queueActions(MovieClip& clip, std::span<const std::uint8_t> actions);
    void queueButtonEvent(DisplayObject& target, ButtonTransition transition);
    void queueMouseEvent(MouseEvent event);
    void queueMouseWheel(int delta, DisplayObject* under);
    // The keyboard's and the focus's work, queued the same way.
    void queueKeyEvent(KeyEvent event);
    void queueFocusChange(InstanceHandle from, InstanceHandle to);
    // Whether the phases are running (a call from a script: what it adds runs in them).
    bool running() const { return runningScripts_; }
    // Runs every phase's pending work in order until none is left or the step's budget is spent.
    void runPhases();
    void forgetInstance(const DisplayObject& instance);
    // A text field whose images' clips got content in this step: it measures them again once
    // the step's scripts have run, since those may add to what the clips show.
    void measureImagesAfterScripts(const DisplayObject& field);

  private:
    enum class Kind : std::uint8_t {
        Script,
        ButtonEvent,
        MouseEvent,
        MouseWheel,
        KeyEvent,
        FocusChange
    };
    struct Pending {
        InstanceHandle target;
        std::span<const std::uint8_t> actions;
        const DoInitAction* init = nullptr;
        Kind kind = Kind::Script;
        std::uint16_t event = 0;  // the ButtonTransition or MouseEvent
        // The movie the actions belong to: a clip whose content was replaced since skips them.
        std::uint64_t movieSerial = 0;
        int delta = 0;          // the wheel's
        InstanceHandle from{};  // a focus change's other end
    };
    bool takeBudgetFor(std::deque<Pending>& queue);

    using MovieCharacter = std::pair<std::uint64_t, std::uint16_t>;  // movie serial, id
    std::map<MovieCharacter, std::unique_ptr<TimelineIndex>> spriteIndexes_;
    std::set<MovieCharacter> initActionsQueued_;
    std::uint64_t nextMovieSerial_ = 1;
    std::uint64_t moviesForgotten_ = 0;
    std::map<std::uint64_t, InstanceHandle> stepping_;
    std::map<std::uint64_t, InstanceHandle> enterFrame_;
    std::deque<Pending> inits_, loads_, enterFrames_, queued_;
    std::multimap<std::uint64_t, Pending> frameScripts_;  // by the clip's id: birth order
    bool runningScripts_ = false;
    std::vector<InstanceHandle> imageFields_;  // measureImagesAfterScripts's, at most 256
    std::uint64_t bitmapWorkTick_ = ~std::uint64_t{0};
    std::uint64_t bitmapWorkUsed_ = 0;
    std::size_t workLeft_ = 0;
};

}  // namespace swf
