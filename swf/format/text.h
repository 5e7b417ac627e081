#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace swf {

// Windows-1252 bytes to UTF-8 (the 8-bit text of movies before SWF 6).
std::string windows1252ToUtf8(std::span<const std::uint8_t> bytes);

// Text as a movie of the given version stores it, to UTF-8. SWF 6 and later hold UTF-8; bytes
// that do not form valid UTF-8 there are read as Windows-1252 instead of being dropped.
std::string decodeText(std::span<const std::uint8_t> bytes, int swfVersion);

}  // namespace swf
