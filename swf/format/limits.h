#pragma once

#include <cstddef>

namespace swf {

// Bounds the reader applies to untrusted files. Memory use stays proportional to the bytes
// actually present; these caps bound what decompression may produce.
struct ReadLimits {
    // Largest uncompressed movie accepted (declared length and inflated bytes alike).
    std::size_t maxFileSize = std::size_t{512} * 1024 * 1024;
    // The most memory the decoded movie may take: the bytes it keeps and every structure built
    // from them (see memory_budget.h). Past it decoding stops, keeping what came before.
    std::size_t maxMovieMemory = std::size_t{512} * 1024 * 1024;
    // Within that, the budget grows with the file's bytes as stored (compressed, if it is):
    // movieMemoryBase plus movieMemoryPerByte for each byte read so far. A small file of
    // records that compress to almost nothing (a million one-twip edges take 2 KB) so gets a
    // small budget, while a large movie gets the whole of maxMovieMemory.
    std::size_t movieMemoryBase = std::size_t{64} * 1024 * 1024;
    std::size_t movieMemoryPerByte = 64;
    // A timeline keeps at most its declared frame count plus the larger of that count and
    // this many frames; later frames are left out with a warning.
    std::size_t extraFrames = 1024;
    // Warnings kept on a movie; past them one line says how many more there were.
    std::size_t maxWarnings = 1000;
};

}  // namespace swf
