#pragma once

// What the player calls on a script engine, and on the media (sound, video) that follows the
// timelines.
//
// One step of the player (a tick, a seek, a command) runs in phases:
//   1. the display list is built: the timelines move on (or to the frame asked for), placing,
//      moving and removing their instances; instanceCreated and instanceRemoved are called as
//      that happens;
//   2. initAction: each sprite definition's DoInitAction, once in the player's life, when the
//      first frame carrying it is entered (so before any frame script of an instance placed
//      there or later);
//   3. clipLoaded: each clip made in this step (by a timeline or a script), in the order made;
//   4. enterFrame (ticks only): each clip that wants it and was on stage before the tick, in
//      the order the clips were made;
//   5. runFrameScript: the scripts of the frames entered in phase 1, in the order their clips
//      were made (a parent before the clips it places);
//   6. the queued actions: scripts of frames that the scripts' own gotos enter, in the order
//      entered, and whatever the engine queued itself (runQueued, called whenever nothing else
//      is pending).
// Work added while a later phase runs is done before that phase goes on: a clip a frame script
// attaches gets its init action and its load event before the next frame script runs. A step
// does a bounded amount of work (PlayerLimits::maxStepWork): instances made and removed and
// scripts run all count, and what is left when it is spent is dropped and counted in the
// player's warnings.

#include <cstdint>
#include <span>
#include <string_view>

#include "swf/format/timeline.h"
#include "swf/player/button_tracking.h"
#include "swf/player/drawn_extent.h"
#include "swf/player/key_input.h"

namespace swf {

class DisplayObject;
class MovieClip;
class Player;
struct ButtonSound;

// What typing and scrolling did to a text field (text_input.h).
enum class TextEvent : std::uint8_t { Changed, Scrolled };

// What the mouse does that every clip and listener hears (onMouseMove, onMouseDown...).
enum class MouseEvent : std::uint8_t { Move, Down, Up };

// How an instance takes part in the tab order (focus_input.h): whether it is a stop itself,
// whether Tab goes on into its children, and its place when movies number their stops.
struct TabStop {
    bool stop = false;
    bool children = true;
    int index = -1;  // tabIndex; -1 when not set
};

class ScriptRunner {
  public:
    virtual ~ScriptRunner() = default;
    // Once, from the player's constructor, before its first frame is built.
    virtual void attached(Player&) {}

    // Phase calls. They may change the display list through the player's API.
    virtual void runInitAction(MovieClip& timeline, const DoInitAction& action) {
        (void)timeline, (void)action;
    }
    virtual void clipLoaded(DisplayObject& clip) { (void)clip; }
    virtual void enterFrame(DisplayObject& clip) { (void)clip; }
    virtual void runFrameScript(MovieClip& clip, std::span<const std::uint8_t> actions) = 0;
    // Runs what the engine queued; true if it ran anything (the player then looks for new
    // work and calls again).
    virtual bool runQueued() { return false; }

    // Notices from the middle of phase 1 or of a script's call. They must not change the
    // display list; an engine queues the handlers they call for (onUnload) and runs them from
    // runQueued. The instance is whole during the call; a removed one's handle finds nothing
    // once the call returns. Clip event handlers of a placement are in instance.clipActions.
    virtual void instanceCreated(DisplayObject& instance) { (void)instance; }
    // An image of a text field's HTML names no symbol: the engine loads `url` into the clip
    // made to show it, as loadMovie would (the loading rules apply), once the call returns.
    virtual void loadImage(DisplayObject& holder, std::string_view url) { (void)holder, (void)url; }
    virtual void instanceRemoved(DisplayObject& instance) { (void)instance; }
    // A movie was loaded into the clip, or unloaded from it: what scripts kept on the clip
    // belonged to the old content. Called before the new first frame is built.
    virtual void contentReplaced(DisplayObject& clip) { (void)clip; }

    // True while the engine needs ticks even when no timeline moves (intervals, timers).
    virtual bool wantsTicks() const { return false; }

    // The pointer (pointer_input.h). Whether an instance takes the pointer as a button does:
    // buttons do; an engine adds clips with button handlers and may switch either off.
    virtual bool takesPointer(const DisplayObject& instance);
    // Where such an instance is hit when not by itself (a clip's hitArea); null for itself.
    virtual const DisplayObject* hitArea(const DisplayObject& instance) {
        (void)instance;
        return nullptr;
    }
    // Whether it tracks the pointer as a menu item does; for buttons, their definition says.
    virtual bool tracksAsMenu(const DisplayObject& instance);
    // From the queued phase, in the order the pointer caused them: a transition of what the
    // pointer tracks (after the button actions of its condition are queued), and a mouse event.
    virtual void buttonEvent(DisplayObject& target, ButtonTransition transition) {
        (void)target, (void)transition;
    }
    virtual void mouseEvent(MouseEvent event) { (void)event; }
    // The wheel turned by `delta` lines (up is positive) over `under`, the clip or text field
    // topmost under the pointer (null over nothing).
    virtual void mouseWheel(int delta, DisplayObject* under) { (void)delta, (void)under; }

    // The cursor (cursor.h): whether an active instance under the pointer shows the hand, and
    // whether scripts have hidden the cursor.
    virtual bool usesHandCursor(const DisplayObject& instance) {
        (void)instance;
        return true;
    }
    virtual bool hidesCursor() const { return false; }
    // A person edited or scrolled a field; called from the player's text calls, inside their
    // step (the runner may run the field's handlers and set its variable).
    virtual void textEvent(DisplayObject& field, TextEvent event) { (void)field, (void)event; }
    // A person clicked a link of the field's text: the url and target of its format. Called
    // inside the step of the release.
    virtual void textLink(DisplayObject& field, std::string_view url, std::string_view target) {
        (void)field, (void)url, (void)target;
    }
    // The size of the stage that scripts see changed (Stage's onResize).
    virtual void stageResized() {}

    // The keyboard (key_input.h), from the queued phase: a key went down or up; the player's
    // keyboard() tells which and what it typed.
    virtual void keyEvent(KeyEvent event) { (void)event; }

    // Focus (focus_input.h). Buttons are tab stops; an engine adds clips and text fields and
    // reads tabEnabled, tabChildren and tabIndex.
    virtual TabStop tabStop(const DisplayObject& instance);
    // Whether a focused instance shows the focus rectangle (_focusrect).
    virtual bool showsFocusRect(const DisplayObject& instance) {
        (void)instance;
        return true;
    }
    // The instance's box on the stage, in twips, for the tab order and the focus rectangle;
    // empty when the runner cannot measure it.
    virtual Box stageBox(const DisplayObject& instance) {
        (void)instance;
        return {};
    }
    // From the queued phase: the focus moved (either may be null).
    virtual void focusChanged(DisplayObject* from, DisplayObject* to) { (void)from, (void)to; }
};

// How a clip came to a frame: by playing on (including a loop back to the first frame) or by
// going to it (a script's goto, a seek or step command). Frames skipped by a goto are not
// entered.
enum class FrameEntry : std::uint8_t { Played, Jumped };

// Follows the timelines for sound and video. Calls come while the display list is being
// built; an observer must not change it.
class MediaObserver {
  public:
    virtual ~MediaObserver() = default;
    // `clip` entered `frame` (from 1); `tags` are that frame's control tags, all kinds, in file
    // order (StartSound, SoundStreamHead, SoundStreamBlock, VideoFrame among them).
    virtual void frameEntered(const DisplayObject& clip, int frame, FrameEntry how,
                              std::span<const ControlTag> tags) {
        (void)clip, (void)frame, (void)how, (void)tags;
    }
    // A clip started or stopped playing.
    virtual void playingChanged(const DisplayObject& clip, bool playing) {
        (void)clip, (void)playing;
    }
    // Any instance leaving the stage (a clip's children are reported after it).
    virtual void instanceRemoved(const DisplayObject& instance) { (void)instance; }
    // A button's transition that has a sound (DefineButtonSound).
    virtual void buttonSound(const DisplayObject& button, const ButtonSound& sound) {
        (void)button, (void)sound;
    }
};

}  // namespace swf
