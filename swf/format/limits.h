#pragma once

#include <cstddef>

namespace swf {

// Bounds the reader applies to untrusted files. Memory use stays proportional to the bytes
// actually present; these caps bound what decompression may produce.
struct ReadLimits {
    // Largest uncompressed movie accepted (declared length and inflated bytes alike).
    std::size_t maxFileSize = std::size_t{512} * 1024 * 1024;
};

}  // namespace swf
