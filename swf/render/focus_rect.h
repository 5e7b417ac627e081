#pragma once

// The yellow rectangle around the instance with the keyboard focus, drawn over the stage
// while the player shows one (Player::focusRect).

class QPainter;
class QTransform;

namespace swf {
class Player;
}

namespace swf::render {

void drawFocusRect(QPainter& painter, const Player& player, const QTransform& view);

}  // namespace swf::render
