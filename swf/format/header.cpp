#include "swf/format/header.h"

#include "swf/format/error.h"
#include "swf/format/reader.h"

namespace swf {

const char* compressionName(Compression c) {
    switch (c) {
        case Compression::None:
            return "none";
        case Compression::Zlib:
            return "zlib";
        case Compression::Lzma:
            return "lzma";
    }
    return "none";
}

FileSignature readSignature(std::span<const std::uint8_t> bytes, const ReadLimits& limits) {
    if (bytes.size() < 3 || bytes[1] != 'W' || bytes[2] != 'S')
        throw FormatError(ErrorKind::NotSwf, 0, "not a SWF file (no FWS, CWS or ZWS signature)");
    FileSignature sig;
    switch (bytes[0]) {
        case 'F':
            sig.compression = Compression::None;
            break;
        case 'C':
            sig.compression = Compression::Zlib;
            break;
        case 'Z':
            sig.compression = Compression::Lzma;
            break;
        default:
            throw FormatError(
                ErrorKind::UnsupportedCompression, 0,
                std::string("unsupported compression '") + static_cast<char>(bytes[0]) + "WS'");
    }
    if (bytes.size() < kSignatureLength)
        throw FormatError(ErrorKind::DamagedHeader, bytes.size(),
                          "file ends inside its 8-byte header");
    sig.version = bytes[3];
    sig.declaredLength = std::uint32_t{bytes[4]} | (std::uint32_t{bytes[5]} << 8) |
                         (std::uint32_t{bytes[6]} << 16) | (std::uint32_t{bytes[7]} << 24);
    // The smallest header: 8 bytes, a 1-byte empty rectangle, rate and count.
    if (sig.declaredLength < kSignatureLength + 5)
        throw FormatError(
            ErrorKind::DamagedHeader, 4,
            "declared length " + std::to_string(sig.declaredLength) + " is shorter than a header");
    if (sig.declaredLength > limits.maxFileSize)
        throw FormatError(ErrorKind::TooLarge, 4,
                          "declared length " + std::to_string(sig.declaredLength) +
                              " is over the limit of " + std::to_string(limits.maxFileSize) +
                              " bytes");
    return sig;
}

Header readHeader(const FileSignature& sig, std::span<const std::uint8_t> uncompressedFile) {
    Header h;
    h.compression = sig.compression;
    h.version = sig.version;
    h.declaredLength = sig.declaredLength;
    Reader r(uncompressedFile);
    r.skip(kSignatureLength);
    h.stage = r.rect();
    h.frameRateFixed = r.u16();
    h.frameCount = r.u16();
    h.headerLength = r.position();
    return h;
}

}  // namespace swf
