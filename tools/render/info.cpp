#include "info.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "swf/format/movie.h"
#include "swf/format/movie_info.h"

namespace render_tool {

int printInfo(const std::string& path, std::ostream& out, std::ostream& err) {
    swf::ReadLimits limits;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << "quelmar-render: " << path << ": cannot open the file\n";
        return 1;
    }
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0 || static_cast<std::size_t>(size) > limits.maxFileSize) {
        err << "quelmar-render: " << path << ": not a readable movie file (too large)\n";
        return 1;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) {
        err << "quelmar-render: " << path << ": cannot read the file\n";
        return 1;
    }
    try {
        swf::Movie movie = swf::parseMovie(bytes, limits);
        out << swf::movieInfoJson(movie, bytes.size());
    } catch (const swf::FormatError& e) {
        err << "quelmar-render: " << path << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace render_tool
