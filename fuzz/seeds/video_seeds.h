#pragma once

// Seeds for the flv and video fuzzers, and embedded-video movies for the engine fuzzer: small
// clips of each codec ffmpeg's encoders offer, made by the ffmpeg command.

#include <string>
#include <utility>
#include <vector>

#include "swf_writer.h"

namespace swf::fuzzing {

// Empty (with a note on standard error) when ffmpeg cannot be run.
std::vector<std::pair<std::string, swf::testing::Bytes>> videoSeedInputs();

}  // namespace swf::fuzzing
