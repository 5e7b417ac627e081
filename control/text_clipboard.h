#pragma once

// The system clipboard for copying, cutting and pasting in a movie's text fields, and the
// caret's blink: a control gives its player one of each while a movie plays.

#include <QObject>
#include <QTimer>

#include "swf/player/text_input.h"

namespace swf {
class Player;
}

namespace control {

class SystemTextClipboard : public swf::TextClipboard {
  public:
    std::string text() override;
    void setText(const std::string& utf8) override;
};

// Turns the caret of the focused field on and off every half second while a field has the
// focus; `redraw` is called after each turn.
class CaretBlink : public QObject {
  public:
    static constexpr int kIntervalMs = 500;
    CaretBlink(swf::Player& player, std::function<void()> redraw);

  private:
    swf::Player& player_;
    std::function<void()> redraw_;
    QTimer timer_;
};

}  // namespace control
