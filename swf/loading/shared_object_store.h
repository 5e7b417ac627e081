#pragma once

// The store that keeps SharedObjects between runs (a folder) or for one run (memory).
//
// Each origin may keep at most quota() bytes of .sol files; a flush beyond that is refused and
// leaves the stored file as it was. A folder store writes each file whole to a temporary file in
// the same folder, syncs it and renames it over the old one, so a run killed mid-write leaves
// the old file (and a stray temporary file, which is never read). A stored file that cannot be
// read loads as empty data and is kept aside under another name ("<name>.sol.damaged-N"); when
// it cannot be moved aside nothing is ever written over it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "swf/loading/shared_object_key.h"
#include "swf/loading/sol_file.h"

namespace swf::loading {

enum class FlushResult {
    Flushed,
    OverQuota,    // "SharedObject.Flush.Failed": the origin's quota would be exceeded
    WriteFailed,  // "SharedObject.Flush.Failed": the data could not be stored
};

struct LoadedSharedObject {
    SolFile file;
    bool damaged = false;  // what was stored could not be read and was kept aside
};

class SharedObjectStore {
  public:
    static constexpr std::size_t kDefaultQuota = 100 * 1024;

    virtual ~SharedObjectStore() = default;

    void setQuota(std::size_t bytes) { quota_ = bytes; }
    std::size_t quota() const { return quota_; }

    // The stored data, or empty data named after the key when nothing (readable) is stored.
    LoadedSharedObject load(const SharedObjectKey& key);
    FlushResult flush(const SharedObjectKey& key, const SolFile& file);
    // Forgets the stored data (SharedObject.clear).
    void remove(const SharedObjectKey& key);
    // Forgets everything of one origin ("Clear Saved Data for This Movie").
    void clearOrigin(const std::string& originKey);
    // Bytes of .sol files the origin keeps.
    std::size_t usage(const std::string& originKey);

  protected:
    struct Read {
        enum class Outcome { Missing, Read, Unreadable };
        Outcome outcome = Outcome::Missing;
        std::vector<std::uint8_t> bytes;
    };
    // Paths are SharedObjectKey::relativePath() (or an origin key), always '/'-separated.
    virtual Read readFile(const std::string& path) = 0;
    virtual bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) = 0;
    virtual bool setAside(const std::string& path) = 0;
    virtual void removeFile(const std::string& path) = 0;
    virtual void removeOrigin(const std::string& originKey) = 0;
    virtual std::size_t originBytes(const std::string& originKey) = 0;
    virtual std::optional<std::size_t> fileBytes(const std::string& path) = 0;

  private:
    std::size_t quota_ = kDefaultQuota;
    // Damaged files that could not be moved aside: never written over.
    std::set<std::string> pinned_;
};

// For one run only (quelmar-render's default).
class MemorySharedObjectStore : public SharedObjectStore {
  protected:
    Read readFile(const std::string& path) override;
    bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) override;
    bool setAside(const std::string& path) override;
    void removeFile(const std::string& path) override;
    void removeOrigin(const std::string& originKey) override;
    std::size_t originBytes(const std::string& originKey) override;
    std::optional<std::size_t> fileBytes(const std::string& path) override;

  private:
    std::map<std::string, std::vector<std::uint8_t>> files_;
};

class FolderSharedObjectStore : public SharedObjectStore {
  public:
    explicit FolderSharedObjectStore(std::filesystem::path root) : root_(std::move(root)) {}
    const std::filesystem::path& root() const { return root_; }

  protected:
    Read readFile(const std::string& path) override;
    bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) override;
    bool setAside(const std::string& path) override;
    void removeFile(const std::string& path) override;
    void removeOrigin(const std::string& originKey) override;
    std::size_t originBytes(const std::string& originKey) override;
    std::optional<std::size_t> fileBytes(const std::string& path) override;

  private:
    std::filesystem::path root_;
};

// $XDG_DATA_HOME/quelmar/shared-objects (~/.local/share when unset or relative), or nothing
// when neither it nor HOME is known.
std::optional<std::filesystem::path> defaultSharedObjectFolder();

}  // namespace swf::loading
