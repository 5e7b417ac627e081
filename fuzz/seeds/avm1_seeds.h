#pragma once

// Seeds of the AVM1 fuzzer (fuzz/avm1_input.h): assembled scripts that reach the machine's
// parts - conversions, functions and closures, prototypes and super, exceptions, with, arrays
// and strings, clips and their paths, timers, the SWF 4 actions; and, for the scene fuzzer
// (fuzz/scene_run.h) that draws them, scripts that set filters, nine-slice grids, scroll
// rectangles and backgrounds, HTML text with images and text of either direction, the stage's
// listeners and the movie's menu.

#include <string>
#include <utility>
#include <vector>

#include "swf_writer.h"

namespace swf::fuzzing {

std::vector<std::pair<std::string, swf::testing::Bytes>> avm1SeedInputs();

}  // namespace swf::fuzzing
