#pragma once

// What the renderer met in a movie and did not draw, counted by kind. Each character or
// placement is counted once however many frames show it, so the counts mean "this many things
// look wrong", not "this many draw calls were skipped".

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace swf {
struct Movie;
}

namespace swf::render {

class RenderWarnings {
  public:
    // Counts `kind` once for each distinct `key` (a character id, say).
    void add(const std::string& kind, std::uint64_t key = 0);
    void merge(const RenderWarnings& other);
    bool empty() const { return counts_.empty(); }
    // "kind: count", sorted by kind.
    std::vector<std::string> lines() const;
    const std::map<std::string, int>& counts() const { return counts_; }

  private:
    std::map<std::string, int> counts_;
    std::set<std::pair<std::string, std::uint64_t>> seen_;
};

// What the renderer will not draw in a movie, found by reading its definitions without drawing
// a frame: bitmaps that do not decode and video it has no decoder for.
RenderWarnings findUndrawable(const Movie& movie);

}  // namespace swf::render
