#include "swf/format/error.h"

namespace swf {

const char* errorKindName(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::NotSwf:
            return "not a SWF file";
        case ErrorKind::UnsupportedCompression:
            return "unsupported compression";
        case ErrorKind::DamagedHeader:
            return "damaged header";
        case ErrorKind::TooLarge:
            return "too large";
        case ErrorKind::Truncated:
            return "truncated";
        case ErrorKind::Malformed:
            return "malformed";
    }
    return "error";
}

FormatError::FormatError(ErrorKind kind, std::size_t offset, const std::string& message)
    : std::runtime_error(message + " (at byte " + std::to_string(offset) + ")"),
      kind_(kind),
      offset_(offset),
      detail_(message) {}

}  // namespace swf
