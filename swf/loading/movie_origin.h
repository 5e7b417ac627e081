#pragma once

// Where a movie came from. The sandbox decides what it may load from this, and its saved data
// (SharedObjects) is kept per origin.

#include <string>
#include <string_view>
#include <vector>

namespace swf::loading {

struct MovieOrigin {
    enum class Kind { Local, Web };
    Kind kind = Kind::Local;
    // Web: the address's scheme, host (lowercase) and port (-1 when not given) and its path
    // ("/games/a.swf"). Local: path is the movie file's canonical absolute path.
    std::string scheme;
    std::string host;
    int port = -1;
    std::string path;

    // Local: the folder holding the movie (its own sandbox).
    std::string folder() const;
    // The port, or the scheme's default one when none was given.
    int effectivePort() const;
};

MovieOrigin localOrigin(std::string canonicalFilePath);
MovieOrigin webOrigin(std::string scheme, std::string host, int port, std::string path);

// The non-empty parts of a slash-separated path ("/a//b/" gives a, b).
std::vector<std::string> pathComponents(std::string_view path);

}  // namespace swf::loading
