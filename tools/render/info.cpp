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

// Adds a field at the end of a JSON object.
std::string withField(std::string json, const std::string& name, const std::string& value) {
    const auto close = json.rfind('}');
    if (close == std::string::npos) return json;
    auto end = json.find_last_not_of(" \n", close - 1);
    json.insert(end + 1, ",\n  " + quoted(name) + ": " + value);
    return json;
}

// The format library's summary plus what drawing the movie would leave out, and what the
// person watching would be told about it.
std::string withEngineFields(std::string json, const swf::Movie& movie) {
    const swf::render::RenderWarnings undrawable = swf::render::findUndrawable(movie);
    std::string warnings = "{";
    for (const auto& [kind, count] : undrawable.counts()) {
        if (warnings.size() > 1) warnings += ", ";
        warnings += quoted(kind) + ": " + std::to_string(count);
    }
    std::string notices = "[";
    if (movie.isActionScript3()) notices += quoted(std::string(swf::script::kActionScript3Notice));
    return withField(withField(std::move(json), "renderWarnings", warnings + "}"), "notices",
                     notices + "]");
}

// Why a file is no movie, in the player's words.
std::string unreadableReason(const swf::FormatError& e) {
    switch (e.kind()) {
        case swf::ErrorKind::NotSwf:
            return "not a Flash movie (no FWS, CWS or ZWS signature)";
        case swf::ErrorKind::UnsupportedCompression:
        case swf::ErrorKind::TooLarge:
            return "not a Flash movie: " + e.detail();
        case swf::ErrorKind::Truncated:
        case swf::ErrorKind::DamagedHeader:
        case swf::ErrorKind::Malformed:
            break;
    }
    return "damaged at byte " + std::to_string(e.offset()) + ": " + e.detail();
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
        err << "quelmar-render: " << path << ": " << unreadableReason(e) << "\n";
        return std::nullopt;
    }
}

int printInfo(const std::string& path, std::ostream& out, std::ostream& err) {
    auto loaded = loadMovie(path, err);
    if (!loaded) return 1;
    out << withEngineFields(swf::movieInfoJson(loaded->movie, loaded->storedSize), loaded->movie);
    return 0;
}

}  // namespace render_tool
