#include "info.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "swf/format/movie_info.h"
#include "swf/render/render_warnings.h"
#include "swf/script/script_engine.h"

namespace render_tool {

namespace {

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The format library's summary plus one field: what drawing the movie would leave out.
std::string withRenderWarnings(std::string json, const swf::render::RenderWarnings& warnings) {
    std::string field = "{";
    for (const auto& [kind, count] : warnings.counts()) {
        if (field.size() > 1) field += ", ";
        field += quoted(kind) + ": " + std::to_string(count);
    }
    field += "}";
    const auto close = json.rfind('}');
    if (close == std::string::npos) return json;
    auto end = json.find_last_not_of(" \n", close - 1);
    json.insert(end + 1, ",\n  \"renderWarnings\": " + field);
    return json;
}

// One more field: what the person watching would be told about the movie.
std::string withNotices(std::string json, const swf::Movie& movie) {
    std::string list = "[";
    if (movie.isActionScript3()) list += quoted(std::string(swf::script::kActionScript3Notice));
    list += "]";
    const auto close = json.rfind('}');
    if (close == std::string::npos) return json;
    auto end = json.find_last_not_of(" \n", close - 1);
    json.insert(end + 1, ",\n  \"notices\": " + list);
    return json;
}

}  // namespace

std::optional<LoadedMovie> loadMovie(const std::string& path, std::ostream& err) {
    swf::ReadLimits limits;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        err << "quelmar-render: " << path << ": is a folder, not a movie file\n";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << "quelmar-render: " << path << ": cannot open the file\n";
        return std::nullopt;
    }
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0 || static_cast<std::size_t>(size) > limits.maxFileSize) {
        err << "quelmar-render: " << path << ": not a readable movie file (too large)\n";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) {
        err << "quelmar-render: " << path << ": cannot read the file\n";
        return std::nullopt;
    }
    try {
        return LoadedMovie{swf::parseMovie(bytes, limits), bytes.size()};
    } catch (const swf::FormatError& e) {
        err << "quelmar-render: " << path << ": " << e.what() << "\n";
        return std::nullopt;
    }
}

int printInfo(const std::string& path, std::ostream& out, std::ostream& err) {
    auto loaded = loadMovie(path, err);
    if (!loaded) return 1;
    out << withNotices(withRenderWarnings(swf::movieInfoJson(loaded->movie, loaded->storedSize),
                                          swf::render::findUndrawable(loaded->movie)),
                       loaded->movie);
    return 0;
}

}  // namespace render_tool
