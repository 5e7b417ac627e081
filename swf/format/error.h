#pragma once

// Errors and warnings of the SWF reader.
//
// A problem that makes a file unreadable as a whole (not a SWF file, unsupported compression,
// damaged header, declared length over the size cap) is thrown as swf::FormatError. Damage found
// later (a tag running past the data, a tag whose fields do not fit its length, a broken
// compressed stream) is not thrown to the caller: the reader keeps every whole tag before it and
// records a swf::Warning on the movie.
//
// Offsets count bytes of the uncompressed file, header included, so that they match what a hex
// dump of the inflated movie shows. Header errors before decompression count bytes of the file
// as stored.

#include <cstddef>
#include <stdexcept>
#include <string>

namespace swf {

enum class ErrorKind {
    NotSwf,                  // no FWS/CWS/ZWS signature
    UnsupportedCompression,  // ?WS with an unknown first letter
    DamagedHeader,           // header fields missing or inconsistent
    TooLarge,                // declared length over ReadLimits::maxFileSize
    Truncated,               // a read past the end of the data at hand
    Malformed,               // a field that breaks the format's rules
};

const char* errorKindName(ErrorKind kind);

class FormatError : public std::runtime_error {
  public:
    FormatError(ErrorKind kind, std::size_t offset, const std::string& message);

    ErrorKind kind() const { return kind_; }
    std::size_t offset() const { return offset_; }
    // The message without the offset suffix.
    const std::string& detail() const { return detail_; }

  private:
    ErrorKind kind_;
    std::size_t offset_;
    std::string detail_;
};

struct Warning {
    std::size_t offset = 0;
    std::string message;
};

}  // namespace swf
