#pragma once

// The bytes of a sound a script loads (Sound.loadSound): an MP3 file, growing while it
// arrives. The loading side appends and finally finishes it (whole or failed); the mixing
// thread reads what has come so far, so a streaming sound plays while it loads.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace swf {

class LoadedSound {
  public:
    static constexpr std::size_t kDefaultMaxBytes = 64u << 20;
    explicit LoadedSound(std::size_t maxBytes = kDefaultMaxBytes) : maxBytes_(maxBytes) {}

    // More bytes; what would pass the cap is dropped (false).
    bool append(std::span<const std::uint8_t> bytes);
    // No more will come.
    void finish();
    // Appends the bytes from `offset` on to `out`; true when no more will come after them.
    bool read(std::size_t offset, std::vector<std::uint8_t>& out) const;
    std::size_t size() const;
    bool finished() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::uint8_t> bytes_;
    std::size_t maxBytes_;
    bool finished_ = false;
};

}  // namespace swf
