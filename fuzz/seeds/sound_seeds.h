#pragma once

// Inputs for the sound fuzzer (fuzz/sound_input.h): a short tone in every format, as an event
// sound and as stream blocks.

#include <string>
#include <utility>
#include <vector>

#include "swf_writer.h"

namespace swf::fuzzing {

std::vector<std::pair<std::string, swf::testing::Bytes>> soundSeedInputs();

}  // namespace swf::fuzzing
