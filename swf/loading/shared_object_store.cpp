/*
 * Loads and saves SharedObjects through one set of rules in the base class, with the storage
 * itself left to a memory map or a folder tree. A load reads the raw bytes and decodes them, and
 * whatever cannot be decoded is set aside or, failing that, its path is pinned. A flush refuses
 * pinned paths, encodes, checks the origin's quota and only then writes. The pins live in the
 * store object, so they take effect only after a load has met the damage.
 */
#include "swf/loading/shared_object_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "swf/format/error.h"
#include "swf/loading/file_io.h"

namespace swf::loading {

namespace fs = std::filesystem;

// ---- shared rules ----------------------------------------------------------------------------

LoadedSharedObject SharedObjectStore::load(const SharedObjectKey& key) {
    const std::string path = key.relativePath();
    LoadedSharedObject out;
    // Drops the four-character extension, so "save.sol" gives "save". This name stays in the
    // result unless a stored file is decoded over it.
    out.file.name = key.file.substr(0, key.file.size() - 4);
    Read read = readFile(path);
    if (read.outcome == Read::Outcome::Missing) return out;
    if (read.outcome == Read::Outcome::Read) {
        try {
            // A decode that throws never reaches the assignment, so out.file still holds the key's
            // name and no data when control falls through to the damage handling.
            out.file = readSolFile(read.bytes);
            return out;
        } catch (const FormatError&) {
        }
    }
    out.damaged = true;
    // Pinning is the fallback when the bytes are still under their own name: flush and remove then
    // leave that path alone.
    if (!setAside(path)) pinned_.insert(path);
    return out;
}

FlushResult SharedObjectStore::flush(const SharedObjectKey& key, const SolFile& file) {
    const std::string path = key.relativePath();
    // Checked before encoding, since writeFile would replace the damaged file that load could not
    // move.
    if (pinned_.count(path)) return FlushResult::WriteFailed;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = writeSolFile(file);
    } catch (const FormatError& e) {
        // Data too large to encode is reported like a full quota, because freeing or shrinking
        // data is what helps in both cases.
        return e.kind() == ErrorKind::TooLarge ? FlushResult::OverQuota : FlushResult::WriteFailed;
    }
    // The old version of this file is about to be replaced, so its bytes do not count against the
    // new one.
    const std::size_t others = usage(key.origin) - fileBytes(path).value_or(0);
    // The first test keeps the subtraction from wrapping below zero. With a quota of 102400, usage
    // of 90000, an old file of 20000 and a new one of 30000, others is 70000 and the room is
    // 72400, so the flush goes ahead.
    if (bytes.size() > quota_ || others > quota_ - bytes.size()) return FlushResult::OverQuota;
    return writeFile(path, bytes) ? FlushResult::Flushed : FlushResult::WriteFailed;
}

void SharedObjectStore::remove(const SharedObjectKey& key) {
    const std::string path = key.relativePath();
    if (!pinned_.count(path)) removeFile(path);
}

void SharedObjectStore::clearOrigin(const std::string& originKey) {
    removeOrigin(originKey);
    pinned_.clear();
}

std::size_t SharedObjectStore::usage(const std::string& originKey) {
    return originBytes(originKey);
}

// ---- memory ----------------------------------------------------------------------------------

namespace {

// The slash test keeps one origin from claiming another that merely starts alike: "a.test" owns
// "a.test/x.sol" but not "a.test2/x.sol". The size test comes first so that the index is in range.
bool inOrigin(const std::string& path, const std::string& originKey) {
    return path.size() > originKey.size() && path.compare(0, originKey.size(), originKey) == 0 &&
           path[originKey.size()] == '/';
}

// Matches the end of the name only, so "x.sol.damaged-1" and "x.sol.tmp-..." stay out of the
// quota. A bare ".sol" is not counted either.
bool isSolName(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".sol") == 0;
}

}  // namespace

SharedObjectStore::Read MemorySharedObjectStore::readFile(const std::string& path) {
    Read r;
    if (auto it = files_.find(path); it != files_.end()) {
        r.outcome = Read::Outcome::Read;
        r.bytes = it->second;
    }
    return r;
}

bool MemorySharedObjectStore::writeFile(const std::string& path,
                                        const std::vector<std::uint8_t>& bytes) {
    files_[path] = bytes;
    return true;
}

// Nothing is kept under another name here; the entry is dropped, and returning true means a memory
// store never pins a path.
bool MemorySharedObjectStore::setAside(const std::string& path) {
    files_.erase(path);
    return true;
}

void MemorySharedObjectStore::removeFile(const std::string& path) {
    files_.erase(path);
}

void MemorySharedObjectStore::removeOrigin(const std::string& originKey) {
    std::erase_if(files_, [&](const auto& entry) { return inOrigin(entry.first, originKey); });
}

std::size_t MemorySharedObjectStore::originBytes(const std::string& originKey) {
    std::size_t total = 0;
    for (const auto& [path, bytes] : files_)
        if (inOrigin(path, originKey)) total += bytes.size();
    return total;
}

std::optional<std::size_t> MemorySharedObjectStore::fileBytes(const std::string& path) {
    if (auto it = files_.find(path); it != files_.end()) return it->second.size();
    return std::nullopt;
}

// ---- folder ----------------------------------------------------------------------------------

namespace {

// Bounds the walk in originBytes. Every entry visited counts towards it, folders and other files
// included.
constexpr std::size_t kMaxWalkEntries = 20000;

// Saved data is the user's own: folders are made readable by the user alone.
bool makeFolders(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    // Recurses upwards until a folder exists, then creates the missing ones on the way back. The
    // comparison with the parent stops it at the root, which is its own parent.
    if (folder.has_parent_path() && folder.parent_path() != folder &&
        !makeFolders(folder.parent_path()))
        return false;
    // EEXIST is accepted because another process may create the folder between the check and
    // mkdir.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Makes a rename in this folder last through a crash. Failure is ignored, since the file is
// already in place by then.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

SharedObjectStore::Read FolderSharedObjectStore::readFile(const std::string& path) {
    Read r;
    const fs::path file = root_ / path;
    // Only a regular file of ours is read: a link or a device in its place is damage.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        struct stat st;
        // O_NOFOLLOW makes open fail on a link, and lstat looks at the link itself, so even a
        // dangling one counts as Unreadable, not Missing.
        r.outcome =
            ::lstat(file.c_str(), &st) == 0 ? Read::Outcome::Unreadable : Read::Outcome::Missing;
        return r;
    }
    struct stat st;
    r.outcome = Read::Outcome::Unreadable;
    // The type and size come from the open descriptor, so they describe the very file being read,
    // and the limit is applied before the buffer is allocated.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uint64_t>(st.st_size) <= kMaxSolFileBytes) {
        r.bytes.resize(static_cast<std::size_t>(st.st_size));
        if (readFully(fd, r.bytes)) r.outcome = Read::Outcome::Read;
    }
    ::close(fd);
    return r;
}

bool FolderSharedObjectStore::writeFile(const std::string& path,
                                        const std::vector<std::uint8_t>& bytes) {
    const fs::path file = root_ / path;
    if (!makeFolders(file.parent_path())) return false;
    // The temporary file sits beside its target because rename works only within one file system.
    std::string temp = file.string() + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // The data must reach the disk before the rename; otherwise a crash could leave the new name
    // on incomplete contents.
    const bool written = writeFully(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder(file.parent_path());
    return true;
}

bool FolderSharedObjectStore::setAside(const std::string& path) {
    const fs::path file = root_ / path;
    for (int n = 1; n <= 99; ++n) {
        const fs::path aside = file.string() + ".damaged-" + std::to_string(n);
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link also counts as a name in use.
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        // link() then unlink() never replaces a file already there, as rename() would.
        if (::link(file.c_str(), aside.c_str()) == 0) return ::unlink(file.c_str()) == 0;
        // EEXIST means the name was taken since the check, so the next number is tried. Other
        // errors would repeat for each number.
        if (errno != EEXIST) break;
    }
    return false;
}

void FolderSharedObjectStore::removeFile(const std::string& path) {
    std::error_code ec;
    fs::remove(root_ / path, ec);
}

void FolderSharedObjectStore::removeOrigin(const std::string& originKey) {
    std::error_code ec;
    fs::remove_all(root_ / originKey, ec);
}

std::size_t FolderSharedObjectStore::originBytes(const std::string& originKey) {
    std::size_t total = 0;
    std::size_t seen = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(root_ / originKey, ec), end;
    // A missing folder sets ec at once and gives 0. An error later ends the walk with the total so
    // far.
    for (; !ec && it != end && seen < kMaxWalkEntries; it.increment(ec), ++seen) {
        std::error_code fileEc;
        // is_regular_file follows links, hence the separate test that leaves them out.
        if (!it->is_regular_file(fileEc) || it->is_symlink(fileEc)) continue;
        if (!isSolName(it->path().filename().string())) continue;
        const auto size = it->file_size(fileEc);
        if (!fileEc) total += static_cast<std::size_t>(size);
    }
    return total;
}

std::optional<std::size_t> FolderSharedObjectStore::fileBytes(const std::string& path) {
    std::error_code ec;
    const fs::path file = root_ / path;
    // Links are left out as in originBytes, so flush subtracts only a file of the kind that was
    // counted.
    if (!fs::is_regular_file(fs::symlink_status(file, ec))) return std::nullopt;
    const auto size = fs::file_size(file, ec);
    if (ec) return std::nullopt;
    return static_cast<std::size_t>(size);
}

std::optional<fs::path> defaultSharedObjectFolder() {
    fs::path base;
    // Testing the first character also turns down an empty value, which then falls back to HOME
    // like a relative one.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
        base = fs::path(home) / ".local" / "share";
    } else {
        return std::nullopt;
    }
    return base / "quelmar" / "shared-objects";
}

}  // namespace swf::loading
