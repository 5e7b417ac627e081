#pragma once

// Movies for the engine fuzzer: small scenes that reach the drawing paths (shapes, gradients,
// bitmaps, morphs, sprites, masks, text, buttons, filters, blend modes), a few with hostile
// values, and bitmap decoder inputs in the bitmap fuzzer's framing.

#include <string>
#include <utility>
#include <vector>

#include "swf_writer.h"

namespace swf::fuzzing {

using NamedInput = std::pair<std::string, swf::testing::Bytes>;

std::vector<NamedInput> engineSeedMovies();
std::vector<NamedInput> bitmapSeedInputs();

}  // namespace swf::fuzzing
