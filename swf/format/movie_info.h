#pragma once

// A JSON summary of a movie, as `quelmar-render --info` prints it.

#include <cstddef>
#include <string>

#include "swf/format/movie.h"

namespace swf {

// storedSize: the file's size on disk (compressed size for CWS/ZWS).
std::string movieInfoJson(const Movie& movie, std::size_t storedSize);

}  // namespace swf
