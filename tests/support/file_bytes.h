#pragma once

// Writing the test-side SWF writer's bytes to disk, for the programs that store movies and
// seeds (the example generator, the fuzz seed writer).

#include <filesystem>

#include "swf_writer.h"

namespace swf::testing {

// Writes `bytes` as the whole file at `path`; false if it cannot be written completely.
bool writeFile(const std::filesystem::path& path, const Bytes& bytes);

}  // namespace swf::testing
