#pragma once

// quelmar-render's scripted input: events in stage pixels (20 twips a pixel, from the stage's
// corner), each given for a tick and delivered before that tick is played (for tick 1, once
// the first frame is built), in the order given. So `--click 40,30@2` clicks before the second
// tick, and the pictures from tick 2 on show what the click did. `--key Left@3` presses and
// releases a key, `--type Ann@3` types into whatever has the focus (key_script.h).

#include <QKeyCombination>

#include <optional>
#include <string>
#include <vector>

namespace swf {
class Player;
}

namespace quelmar_render {

struct InputEvent {
    enum class Kind { Click, Press, Release, Move, Key, Type };
    Kind kind = Kind::Move;
    int tick = 1;
    double x = 0, y = 0;  // stage pixels
    QKeyCombination key;  // Key
    std::string text;     // Type: UTF-8
};

// "X,Y@F" for the pointer, "NAME@F" for a key, "TEXT@F" for typing (the last @ ends the text):
// pixels may have fractions; ticks count from 1.
std::optional<InputEvent> parseInputEvent(InputEvent::Kind kind, const std::string& text);

// Delivers the events of one tick, in order.
void deliverInput(const std::vector<InputEvent>& events, int tick, swf::Player& player);

}  // namespace quelmar_render
