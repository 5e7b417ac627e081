#pragma once

// quelmar-render's scripted input: events in stage pixels (20 twips a pixel, from the stage's
// corner), each given for a tick and delivered before that tick is played (for tick 1, once
// the first frame is built), in the order given. So `--click 40,30@2` clicks before the second
// tick, and the pictures from tick 2 on show what the click did.

#include <optional>
#include <string>
#include <vector>

namespace swf {
class Player;
}

namespace quelmar_render {

struct InputEvent {
    enum class Kind { Click, Press, Release, Move };
    Kind kind = Kind::Move;
    int tick = 1;
    double x = 0, y = 0;  // stage pixels
};

// "X,Y@F": pixels may have fractions; ticks count from 1.
std::optional<InputEvent> parseInputEvent(InputEvent::Kind kind, const std::string& text);

// Delivers the events of one tick, in order.
void deliverInput(const std::vector<InputEvent>& events, int tick, swf::Player& player);

}  // namespace quelmar_render
