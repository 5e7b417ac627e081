#pragma once

// Command line of quelmar-render. Each option is one entry of the table in options.cpp, so a
// new option is one more entry there and one more field here.

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <vector>

#include "input_script.h"
#include "swf/render/paint_context.h"

namespace render_tool {

struct Options {
    std::string movie;                          // the one positional argument
    bool info = false;                          // --info: print what the movie is, as JSON
    std::string output;                         // -o: PNG path, or a pattern with --frames
    std::optional<int> frame;                   // --frame N
    std::optional<std::pair<int, int>> frames;  // --frames A-B
    std::optional<std::pair<int, int>> size;    // --size WxH
    swf::render::Quality quality = swf::render::Quality::High;  // --quality
    std::optional<int> thumbnail;              // --thumbnail SIZE: MOVIE and then `output` follow
    bool help = false;                         // --help
    bool version = false;                      // --version
    bool trace = false;                        // --trace: trace() lines to standard output
    std::optional<double> date;                // --date: the date scripts see, ms since 1970
    std::optional<std::string> sharedObjects;  // --shared-objects DIR
    std::vector<quelmar_render::InputEvent> input;  // --click, --press, --move, --key...
    std::string audio;                              // --audio OUT.wav
};

struct UsageError {
    std::string message;
};

std::variant<Options, UsageError> parseOptions(int argc, char** argv);
std::string usage();

}  // namespace render_tool
