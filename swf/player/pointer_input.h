#pragma once

// The pointer over one player's stage: where it is, whether its button is down, and the one
// active object (a button, or a clip acting as one) it is tracking. Each pointer event finds
// the topmost active object under the pointer (hit_test.h), steps that object's tracking
// state (button_tracking.h), shows the button state that goes with it, queues the button
// actions whose condition matches, tells the media observers of the transition's sound and
// the script runner of the transition. The player calls it from its pointer API, inside a
// step, and again after every tick (what is under a still pointer may have moved).

#include <cstdint>
#include <optional>

#include "swf/player/button_tracking.h"
#include "swf/player/instance_handle.h"
#include "swf/player/shape_hit.h"

namespace swf {

class DisplayList;
class DisplayObject;
struct PlayerContext;

class PointerInput {
  public:
    PointerInput(PlayerContext& context, const DisplayList& levels)
        : context_(context), levels_(levels) {}

    void move(HitPoint stage);
    void press();
    void release();
    // The pointer left the stage (or the window): what it tracked sees it go.
    void leave();
    // What is under a pointer that has not moved may have changed.
    void refresh();
    // The keyboard presses a button (Enter or Space on the focused one): its press and
    // release run as if clicked, wherever the pointer is.
    void click(DisplayObject& object);

    bool inside() const { return position_.has_value(); }
    std::optional<HitPoint> position() const { return position_; }
    // Where the pointer was last on stage (the origin before it ever came).
    HitPoint lastPosition() const { return last_; }
    bool isDown() const { return down_; }
    // What the pointer tracks now (hovered or pressed), and its state.
    DisplayObject* target() const;
    ButtonState targetState() const { return state_; }

  private:
    void update();
    DisplayObject* findUnder();
    void step(DisplayObject& object, const ButtonStep& s);
    bool tracksAsMenu(const DisplayObject& object) const;

    PlayerContext& context_;
    const DisplayList& levels_;
    std::optional<HitPoint> position_;
    HitPoint last_;
    bool down_ = false;
    InstanceHandle target_;
    ButtonState state_ = ButtonState::Idle;
};

}  // namespace swf
