#pragma once

// Seeds of the AVM1 fuzzer (fuzz/avm1_input.h): assembled scripts that reach the machine's
// parts - conversions, functions and closures, prototypes and super, exceptions, with, arrays
// and strings, clips and their paths, timers, the SWF 4 actions.

#include <string>
#include <utility>
#include <vector>

#include "swf_writer.h"

namespace swf::fuzzing {

std::vector<std::pair<std::string, swf::testing::Bytes>> avm1SeedInputs();

}  // namespace swf::fuzzing
