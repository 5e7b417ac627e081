#pragma once

#include <ostream>
#include <string>

namespace render_tool {

// Prints the movie's JSON summary to out. Returns the exit status: 0, or 1 with a one-line
// message on err for a file that cannot be read.
int printInfo(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace render_tool
