#pragma once

// Helpers shared by the player tests: a player from written bytes, and a readable description
// of a display list that two lists can be compared by.

#include <memory>
#include <string>

#include "swf/format/movie.h"
#include "swf/player/player.h"
#include "timeline_tags.h"

namespace swf::testing {

std::unique_ptr<Player> playerFor(const Bytes& bytes);

// One line per instance, children indented: depth, character, placement serial, position,
// ratio, clip depth, name, and a sprite's frame. Instance ids are left out, since two players
// number their instances apart.
std::string describe(const DisplayList& list);

// Plays (advance) until the main timeline shows `frame`, at most `limit` ticks.
void playTo(Player& player, int frame, int limit = 100'000);

}  // namespace swf::testing
