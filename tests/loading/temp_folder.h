/*
 * Gives a test a private directory that lives as long as one object, and a helper to read a file
 * back as bytes. Both forms of write put files below that directory, so the paths they return are
 * good only while the object exists.
 */
#pragma once

// A fresh folder under the system's temporary folder, removed with everything in it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace swf::loading::testing {

class TempFolder {
  public:
    TempFolder() {
        // mkdtemp needs the six X at the end and overwrites them in place, so the pattern is a
        // modifiable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "quelmar-XXXXXX").string();
        // If no folder could be made, path_ stays empty and the destructor removes nothing.
        if (::mkdtemp(pattern.data())) path_ = std::filesystem::canonical(pattern);
    }
    ~TempFolder() {
        // The error_code form reports failure without throwing, which a destructor must not do.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& rel) const { return path_ / rel; }

    // Writes a file (making its folders) and returns its path.
    std::filesystem::path write(const std::string& rel, const std::string& content) const {
        const auto file = path_ / rel;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }
    std::filesystem::path write(const std::string& rel, const std::vector<std::uint8_t>& b) const {
        return write(rel, std::string(b.begin(), b.end()));
    }

  private:
    std::filesystem::path path_;
};

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace swf::loading::testing
