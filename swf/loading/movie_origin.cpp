/*
 * Builds the record of where a movie came from and derives its folder and port. Web origins are
 * normalised on creation, so later code can compare scheme and host directly; local paths are
 * stored as given, and the caller must already have made them canonical.
 */
#include "swf/loading/movie_origin.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace swf::loading {

// "/a.swf" gives "/" rather than an empty string, and a path without a slash gives the current
// directory.
std::string MovieOrigin::folder() const {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

int MovieOrigin::effectivePort() const {
    // Zero counts as a given port; only negative values fall back to the scheme.
    if (port >= 0) return port;
    if (scheme == "https") return 443;
    if (scheme == "http") return 80;
    return -1;
}

MovieOrigin localOrigin(std::string canonicalFilePath) {
    MovieOrigin o;
    o.kind = MovieOrigin::Kind::Local;
    o.scheme = "file";
    o.path = std::move(canonicalFilePath);
    return o;
}

MovieOrigin webOrigin(std::string scheme, std::string host, int port, std::string path) {
    MovieOrigin o;
    o.kind = MovieOrigin::Kind::Web;
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    o.scheme = std::move(scheme);
    o.host = std::move(host);
    o.port = port;
    o.path = path.empty() ? "/" : std::move(path);
    return o;
}

std::vector<std::string> pathComponents(std::string_view path) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < path.size()) {
        const std::size_t slash = path.find('/', i);
        const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
        if (end > i) out.emplace_back(path.substr(i, end - i));
        // May step one past the end when no slash is left, which ends the loop.
        i = end + 1;
    }
    return out;
}

}  // namespace swf::loading
