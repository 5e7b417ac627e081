// quelmar-render: command-line access to the movie engine.

#include <iostream>

#include "info.h"
#include "options.h"

int main(int argc, char** argv) {
    auto parsed = render_tool::parseOptions(argc, argv);
    if (auto* error = std::get_if<render_tool::UsageError>(&parsed)) {
        std::cerr << "quelmar-render: " << error->message << "\n" << render_tool::usage();
        return 2;
    }
    const auto& options = std::get<render_tool::Options>(parsed);
    if (options.info) return render_tool::printInfo(options.movie, std::cout, std::cerr);
    std::cerr << "quelmar-render: nothing to do (try --info)\n";
    return 2;
}
