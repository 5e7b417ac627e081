#pragma once

// The SWF file header. The first 8 bytes (signature, version, declared length) are stored as
// they are; the rest (stage rectangle, frame rate, frame count) sits at the start of the
// possibly compressed body.

#include <cstddef>
#include <cstdint>
#include <span>

#include "swf/format/geometry.h"
#include "swf/format/limits.h"

namespace swf {

enum class Compression : std::uint8_t {
    None,  // FWS
    Zlib,  // CWS
    Lzma,  // ZWS
};

const char* compressionName(Compression c);  // "none", "zlib", "lzma"

// The 8 bytes before any compressed data.
struct FileSignature {
    Compression compression = Compression::None;
    int version = 0;
    std::uint32_t declaredLength = 0;  // length of the whole uncompressed file
};

struct Header {
    Compression compression = Compression::None;
    int version = 0;
    std::uint32_t declaredLength = 0;
    Rect stage;                        // twips
    std::uint16_t frameRateFixed = 0;  // 8.8 as stored
    std::uint16_t frameCount = 0;
    std::size_t headerLength = 0;  // uncompressed bytes up to the first tag

    double frameRate() const { return frameRateFixed / 256.0; }
};

constexpr std::size_t kSignatureLength = 8;

// Reads the first 8 bytes. Throws FormatError: NotSwf, UnsupportedCompression, DamagedHeader
// (declared length below the smallest movie), TooLarge (declared length over the cap).
FileSignature readSignature(std::span<const std::uint8_t> bytes, const ReadLimits& limits);

// Reads the rest of the header from the uncompressed file (signature included). Throws
// FormatError(Truncated) if the bytes end before it does, DamagedHeader for a bad rectangle.
Header readHeader(const FileSignature& sig, std::span<const std::uint8_t> uncompressedFile);

}  // namespace swf
