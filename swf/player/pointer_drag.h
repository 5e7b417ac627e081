#pragma once

// A drag (startDrag): one instance at a time follows the pointer, keeping the offset it had
// from the pointer when the drag began (none when it is locked to its centre), within bounds
// in its parent's coordinates if given. The player moves it on every pointer move and before
// the scripts of every tick; a drag whose instance has left the stage is over.

#include <optional>

#include "swf/player/instance_handle.h"
#include "swf/player/shape_hit.h"

namespace swf {

class DisplayObject;
struct PlayerContext;

// Where a dragged instance's registration point may go, in twips of its parent's coordinates.
struct DragBounds {
    double left = 0, top = 0, right = 0, bottom = 0;
};

class PointerDrag {
  public:
    explicit PointerDrag(PlayerContext& context) : context_(context) {}

    // A new drag ends the one before.
    void start(DisplayObject& instance, bool lockCenter, std::optional<DragBounds> bounds,
               HitPoint pointer);
    void stop() { target_ = {}; }
    // The instance being dragged, or null.
    DisplayObject* target() const;
    // The instance dragged last (still being dragged, or dropped), while it is on stage.
    DisplayObject* last() const;
    // Moves the dragged instance to follow the pointer at this stage point.
    void follow(HitPoint pointer);

  private:
    PlayerContext& context_;
    InstanceHandle target_, last_;
    HitPoint offset_;  // the instance's position less the pointer's, in its parent's coordinates
    std::optional<DragBounds> bounds_;
};

}  // namespace swf
