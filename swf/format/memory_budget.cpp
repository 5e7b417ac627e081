#include "swf/format/memory_budget.h"

#include <string>

#include "swf/format/error.h"

namespace swf {

void MemoryBudget::charge(std::size_t bytes, std::size_t offset) {
    if (bytes <= left()) {
        used_ += bytes;
        return;
    }
    used_ = limit_;
    throw FormatError(ErrorKind::TooLarge, offset,
                      "the movie needs more than the " + std::to_string(limit_ >> 20) +
                          " MiB of memory a movie may use");
}

}  // namespace swf
