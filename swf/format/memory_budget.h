#pragma once

// What a decoded movie may hold in memory. Every structure the reader builds - the bytes it
// keeps (pixels, samples, action bytes, strings), frames, control tags, shape records, styles,
// glyphs, warnings - is charged here as it is made, so that a small file of tiny tags cannot
// make the reader build gigabytes of structures. Charges are estimates from the structures'
// sizes; they are meant to bound memory, not to account for it to the byte.

#include <cstddef>

namespace swf {

class MemoryBudget {
  public:
    explicit MemoryBudget(std::size_t limit) : limit_(limit) {}

    // Counts `bytes` more. Throws FormatError(TooLarge) at `offset` once the total passes the
    // limit; the caller drops what it was building.
    void charge(std::size_t bytes, std::size_t offset);
    // A new limit for later charges; what is used already stays counted.
    void setLimit(std::size_t limit) { limit_ = limit; }
    std::size_t used() const { return used_; }
    std::size_t limit() const { return limit_; }
    std::size_t left() const { return used_ < limit_ ? limit_ - used_ : 0; }

  private:
    std::size_t used_ = 0;
    std::size_t limit_;
};

}  // namespace swf
