#pragma once

// Small but complete examples of every tag kind the reader decodes, for round-trip tests,
// fuzz seeds and benchmarks.

#include <string>
#include <vector>

#include "swf_writer.h"

namespace swf::testing {

struct SampleTag {
    std::string name;
    std::uint16_t code;
    Bytes body;
};

// One tag of each kind, in an order a movie may hold them: definitions before their users,
// character ids unique, every referenced id defined. Control tags come last.
std::vector<SampleTag> sampleTags();

// A movie holding every sample tag, spread over three frames, plus a sprite.
Bytes sampleMovie(Compression c = Compression::None, int swfVersion = 10);

}  // namespace swf::testing
