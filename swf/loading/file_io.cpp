/*
 * Repeats read and write until the whole buffer has moved, since one call may transfer less than
 * was asked. Both functions work from the descriptor's current position and leave it open.
 */
#include "swf/loading/file_io.h"

#include <unistd.h>

#include <cerrno>

namespace swf::loading {

bool readFully(int fd, std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const bool whole = done == bytes.size();
    // Cuts off the unfilled tail: a request for 10 bytes that meets the end after 4 leaves 4 and
    // returns false.
    bytes.resize(done);
    return whole;
}

bool writeFully(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace swf::loading
