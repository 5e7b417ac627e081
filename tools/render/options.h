#pragma once

// Command line of quelmar-render. Each option is one entry of the table in options.cpp, so a
// new option is one more entry there and one more field here.

#include <string>
#include <variant>

namespace render_tool {

struct Options {
    std::string movie;  // the one positional argument
    bool info = false;  // --info: print what the movie is, as JSON
};

struct UsageError {
    std::string message;
};

std::variant<Options, UsageError> parseOptions(int argc, char** argv);
std::string usage();

}  // namespace render_tool
