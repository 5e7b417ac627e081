/*
 * Holds a growing byte buffer that one thread fills and another copies from, with each method
 * taking the mutex for its whole run.
 */
#include "swf/player/loaded_sound.h"

#include <algorithm>

namespace swf {

bool LoadedSound::append(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    if (finished_) return false;
    // The inner min keeps the subtraction from wrapping below zero. With a cap of 100 and 90 held,
    // 25 more bytes store 10 and return false.
    const std::size_t room = maxBytes_ - std::min(maxBytes_, bytes_.size());
    const std::size_t n = std::min(room, bytes.size());
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    return n == bytes.size();
}

void LoadedSound::finish() {
    std::lock_guard lock(mutex_);
    finished_ = true;
}

bool LoadedSound::read(std::size_t offset, std::vector<std::uint8_t>& out) const {
    std::lock_guard lock(mutex_);
    if (offset < bytes_.size())
        out.insert(out.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset), bytes_.end());
    return finished_;
}

std::size_t LoadedSound::size() const {
    std::lock_guard lock(mutex_);
    return bytes_.size();
}

bool LoadedSound::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

}  // namespace swf
