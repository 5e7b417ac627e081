#pragma once

// Whole reads and writes on an open file, resuming after signals.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace swf::loading {

// Reads up to bytes.size() bytes; the vector keeps what was read. False on an error or an
// early end.
bool readFully(int fd, std::vector<std::uint8_t>& bytes);
bool writeFully(int fd, const std::vector<std::uint8_t>& bytes);

}  // namespace swf::loading
