#pragma once

// What scripts did to video instances on stage: the NetStream each shows in place of its own
// frames (Video.attachVideo), a picture cleared (Video.clear), and smoothing and deblocking set
// by script. The script classes write it and the renderer reads it, both on the thread that
// runs the movie; instances are known by their DisplayObject id.

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

namespace swf::video {

class NetStream;

struct AttachedVideo {
    std::shared_ptr<NetStream> stream;  // null: the instance's own frames
    bool detached = false;              // attachVideo(null): shows nothing
    std::optional<bool> smoothing;
    std::optional<int> deblocking;  // 0 the stream's choice, 1 off, 2 to 6 on
    // Video.clear(): nothing is shown while the frame then shown is still the one due (a
    // stream's frame index, or an embedded stream's frame number).
    std::optional<int> clearedAt;
};

class AttachedVideos {
  public:
    // Null when no script touched the instance.
    const AttachedVideo* find(std::uint64_t instance) const {
        auto it = entries_.find(instance);
        return it == entries_.end() ? nullptr : &it->second;
    }
    AttachedVideo* find(std::uint64_t instance) {
        auto it = entries_.find(instance);
        return it == entries_.end() ? nullptr : &it->second;
    }
    AttachedVideo& at(std::uint64_t instance) { return entries_[instance]; }
    void forget(std::uint64_t instance) { entries_.erase(instance); }
    std::size_t size() const { return entries_.size(); }

  private:
    std::unordered_map<std::uint64_t, AttachedVideo> entries_;
};

}  // namespace swf::video
