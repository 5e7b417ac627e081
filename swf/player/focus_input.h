#pragma once

// The keyboard focus of one player's stage: which instance has it, the order Tab and
// Shift+Tab walk, and whether the yellow focus rectangle shows. The tab order holds the stops
// the script runner names (tabStop: buttons by default), visible ones only, looked for down
// the display list into the children of clips that let Tab in (tabChildren). When any stop has
// a tabIndex only those with one take part, by index; otherwise the stops go top to bottom,
// left to right on the stage, as the classic player ordered them. Tab past the last stop
// comes back to the first.

#include <optional>
#include <vector>

#include "swf/player/drawn_extent.h"
#include "swf/player/instance_handle.h"

namespace swf {

class DisplayList;
class DisplayObject;
struct PlayerContext;

class FocusInput {
  public:
    FocusInput(PlayerContext& context, const DisplayList& levels)
        : context_(context), levels_(levels) {}

    // The instance with the focus, or null (also once it has left the stage).
    DisplayObject* focused() const;
    // Gives the focus to an instance (null: to nothing); the runner hears of the change.
    // `showRect` says whether the focus rectangle shows around it.
    void setFocus(DisplayObject* to, bool showRect);
    // Tab (or Shift+Tab): the next (or previous) stop in the tab order takes the focus and
    // shows the rectangle. Nothing happens when there is no stop.
    void tab(bool backwards);
    // The mouse was pressed: the rectangle goes (the focus stays).
    void hideRect();
    std::vector<DisplayObject*> tabOrder() const;
    // The stage box the focus rectangle is drawn around, while it shows.
    std::optional<Box> rect() const;

  private:
    void collect(const DisplayList& list, std::vector<DisplayObject*>& stops, int depth) const;

    PlayerContext& context_;
    const DisplayList& levels_;
    InstanceHandle focus_;
    bool rectShown_ = false;
};

}  // namespace swf
