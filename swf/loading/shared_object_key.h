#pragma once

// Where a SharedObject lives inside the store. A movie names it with getLocal(name, localPath);
// both are untrusted, so every part of the place is rebuilt from escaped components and can
// never reach outside the store's folder.
//
//   web/<host>/<localPath parts...>/<name parts...>.sol
//   local/<folder name>~<hash of the folder>/<localPath parts...>/<name parts...>.sol
//
// localPath must be a leading part of the movie's own path (the classic rule: a movie may share
// data with the movies above it on its site, never with others); without one the movie's whole
// path is used. For a local movie the folder it sits in is its origin, so a localPath above
// that folder means the origin itself.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "swf/loading/movie_origin.h"

namespace swf::loading {

struct SharedObjectKey {
    std::string origin;                // "web/<host>" or "local/<name>~<hash>"
    std::vector<std::string> folders;  // below the origin
    std::string file;                  // "<name>.sol"

    // origin/folders.../file
    std::string relativePath() const;
    bool operator==(const SharedObjectKey&) const = default;
};

// The store's folder name for a movie's origin.
std::string originKey(const MovieOrigin& origin);

// Nothing when the name or the localPath is refused (getLocal then answers null): an empty
// name, characters the classic player refuses (~ % & \ ; : " ' , < > ? # space, controls), an
// empty, "." or ".." part, a localPath that is not a leading part of the movie's path.
std::optional<SharedObjectKey> sharedObjectKey(const MovieOrigin& origin, std::string_view name,
                                               std::optional<std::string_view> localPath);

// One path component made from any text: letters, digits, '-', '_' and inner '.' kept, other
// bytes as %XX; long results shortened with a hash of the whole text. Never empty, "." or "..",
// never holding '/'.
std::string safeComponent(std::string_view text);

}  // namespace swf::loading
