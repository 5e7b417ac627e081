#pragma once

// What a movie may load.
//
// A local movie reads files in its own folder and the folders below it: never a parent folder,
// never a path elsewhere, never through a symbolic link leading out, never a device, pipe or
// socket; it may not reach the network at all (links the user confirms are not loads). A web
// movie loads from its own scheme, host and port, from another host only when that host's
// /crossdomain.xml allows the movie's host (see crossdomain_policy.h), and never local files.
// A redirect is checked again as a load of its own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "swf/loading/movie_origin.h"

namespace swf::loading {

// An address already resolved against the movie's own address, in parts.
struct Address {
    std::string scheme;  // lowercase: "file", "http", "https", ...
    std::string host;    // lowercase
    int port = -1;       // -1: the scheme's default
    std::string path;    // file: the local path
};

enum class Access {
    Allowed,
    NeedsPolicy,  // another web host: allowed only if its policy file says so
    Refused,
};

struct SandboxVerdict {
    Access access = Access::Refused;
    std::string reason;  // Refused: why, in words for the movie's failure report
};

SandboxVerdict checkLoad(const MovieOrigin& movie, const Address& target);

// Where a web address's policy file is: scheme://host:port/crossdomain.xml.
std::string policyFileAddress(const Address& target);

struct LocalFile {
    bool ok = false;
    std::string path;                 // the file's canonical path
    std::vector<std::uint8_t> bytes;  // readLocalFile only
    std::string reason;               // !ok: why
};

// Resolves a path a local movie asks for (absolute, after resolving against the movie's folder)
// and checks it against the movie's folder.
LocalFile checkLocalFile(const MovieOrigin& movie, const std::string& path);
// The same, then reads the file, refusing one larger than maxBytes. The file opened is checked
// again after opening, so a link swapped in meanwhile does not lead out either.
LocalFile readLocalFile(const MovieOrigin& movie, const std::string& path, std::size_t maxBytes);

}  // namespace swf::loading
