/*
 * Decides what a movie may load and reads local files on its behalf. checkLoad judges only the
 * kind of address and the origin: it allows, refuses, or asks for a policy file, whose address
 * policyFileAddress builds. For a local movie an allowed file address still has to pass
 * checkLocalFile, which confines it to the movie's folder. readLocalFile runs that check itself,
 * then repeats the key tests on the opened descriptor, because the path may change between check
 * and open.
 */
#include "swf/loading/sandbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "swf/loading/file_io.h"

namespace swf::loading {

namespace fs = std::filesystem;

namespace {

bool isWebScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https";
}

int effectivePort(const Address& a) {
    if (a.port >= 0) return a.port;
    if (a.scheme == "https") return 443;
    if (a.scheme == "http") return 80;
    return -1;
}

// Whether `inner` is `folder` itself or lies below it (both canonical).
bool within(const fs::path& folder, const fs::path& inner) {
    // Compares whole path components, not characters, so "/games/ab" is not taken to lie below
    // "/games/a".
    auto f = folder.begin();
    auto i = inner.begin();
    for (; f != folder.end(); ++f, ++i) {
        if (f->empty()) continue;  // the trailing "" of a path ending in '/'
        if (i == inner.end() || *f != *i) return false;
    }
    return true;
}

LocalFile refused(std::string reason) {
    LocalFile r;
    r.reason = std::move(reason);
    return r;
}

}  // namespace

SandboxVerdict checkLoad(const MovieOrigin& movie, const Address& target) {
    SandboxVerdict v;
    if (movie.kind == MovieOrigin::Kind::Local) {
        if (target.scheme == "file") {
            v.access = Access::Allowed;  // the path itself is checked by checkLocalFile
        } else if (isWebScheme(target.scheme)) {
            v.reason = "a movie opened from a file may not reach the network";
        } else {
            v.reason = "addresses of the kind \"" + target.scheme + ":\" are not loaded";
        }
        return v;
    }
    if (target.scheme == "file") {
        v.reason = "a movie from the web may not read local files";
    } else if (!isWebScheme(target.scheme)) {
        // Web targets are same-origin when scheme, host and effective port agree, so an http
        // address without a port equals one with port 80. The text comparison is exact, and the
        // movie's side is lowercase when it comes from webOrigin.
        v.reason = "addresses of the kind \"" + target.scheme + ":\" are not loaded";
    } else if (target.scheme == movie.scheme && target.host == movie.host &&
               effectivePort(target) == movie.effectivePort()) {
        v.access = Access::Allowed;
    } else {
        v.access = Access::NeedsPolicy;
    }
    return v;
}

std::string policyFileAddress(const Address& target) {
    std::string out = target.scheme + "://" + target.host;
    // The port appears only when the target names one, so the policy is fetched from the same
    // server as the data.
    if (target.port >= 0) out += ":" + std::to_string(target.port);
    return out + "/crossdomain.xml";
}

LocalFile checkLocalFile(const MovieOrigin& movie, const std::string& path) {
    if (movie.kind != MovieOrigin::Kind::Local)
        return refused("a movie from the web may not read local files");
    std::error_code ec;
    const fs::path folder = fs::canonical(movie.folder(), ec);
    if (ec) return refused("the movie's folder cannot be read");
    fs::path wanted(path);
    if (wanted.is_relative()) wanted = folder / wanted;
    // Resolves symbolic links and ".." before the folder test, so "../x" or a link leading
    // elsewhere is judged by where it really ends. An absolute path skips the join above but meets
    // the same test. A file that does not exist fails here.
    const fs::path real = fs::canonical(wanted, ec);
    if (ec) return refused("no such file: " + path);
    if (!within(folder, real)) return refused("outside the movie's folder: " + path);
    const fs::file_status st = fs::status(real, ec);
    if (ec || !fs::is_regular_file(st)) return refused("not a plain file: " + path);
    LocalFile r;
    r.ok = true;
    r.path = real.string();
    return r;
}

LocalFile readLocalFile(const MovieOrigin& movie, const std::string& path, std::size_t maxBytes) {
    LocalFile r = checkLocalFile(movie, path);
    if (!r.ok) return r;
    // O_NONBLOCK: a pipe swapped in after the check must not hang the open.
    const int fd = ::open(r.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return refused("cannot open " + path);
    // Declared after the test of fd, so each later return closes a valid descriptor.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return refused("not a plain file: " + path);
    std::error_code folderEc, openedEc;
    const fs::path folder = fs::canonical(movie.folder(), folderEc);
    // The link names the file actually opened. O_NOFOLLOW covers only the last component, so a
    // parent directory replaced by a link since the check is caught here.
    const fs::path opened = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), openedEc);
    if (folderEc || openedEc || !within(folder, opened))
        return refused("outside the movie's folder: " + path);
    // Tested before the buffer is sized, so an oversized file costs no memory; a file of exactly
    // maxBytes is accepted.
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes)
        return refused(path + " is larger than " + std::to_string(maxBytes) + " bytes");
    r.bytes.resize(static_cast<std::size_t>(st.st_size));
    // The result is ignored because readFully has already trimmed the buffer. A file that grew
    // gives only its first st_size bytes.
    readFully(fd, r.bytes);  // a file that shrank meanwhile gives what it still holds
    return r;
}

}  // namespace swf::loading
