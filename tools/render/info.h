#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "swf/format/movie.h"

namespace render_tool {

struct LoadedMovie {
    swf::Movie movie;
    std::size_t storedSize = 0;
};

// Reads and parses a movie file. On failure prints a one-line message on err and returns
// nothing.
std::optional<LoadedMovie> loadMovie(const std::string& path, std::ostream& err);

// Prints the movie's JSON summary to out, with what the renderer would leave out. Returns the
// exit status: 0, or 1 with a one-line message on err for a file that cannot be read.
int printInfo(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace render_tool
