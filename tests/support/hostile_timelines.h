#pragma once

// Small movies whose timelines make a player do much work: each is a kind of cost a hostile
// movie once drove, for the tests and benchmarks that keep it bounded.

#include <cstdint>

#include "swf_writer.h"

namespace swf::testing {

// A sprite that places itself at two depths (so its instances fill the stage up to the
// instance cap) and whose frame 2 removes both and runs prevFrame, then nextFrame: every
// instance's script rebuilds and tears down the whole tree below it. The main timeline has two
// frames, the second empty.
Bytes selfPlacingChurnMovie();

// What the second frame of flatChurnMovie does to the squares of the first.
enum class SecondFrame { RemovesAll, MovesAll, MovesOne };

// `instances` squares (at most 65,535) on the main timeline's first frame; frame 2 changes them
// and runs prevFrame, then nextFrame, which enters frame 2 again and runs that script again,
// for as long as the player lets it.
Bytes flatChurnMovie(int instances, SecondFrame second);

// `frames` frames (at most 65,535), frame k placing a new square at depth k.
Bytes placeEveryFrameMovie(int frames);

}  // namespace swf::testing
