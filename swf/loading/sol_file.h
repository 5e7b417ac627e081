#pragma once

// The SharedObject file (.sol) as the classic player keeps it: a small header, the object's
// name, then its data as name/value pairs of AMF0 values, each pair followed by a zero byte.
//
//   u16 0x00BF | u32 length of the rest | "TCSO" | 00 04 00 00 00 00 |
//   u16 name length, name | u32 value encoding (0: AMF0) | (u16 name, name, value, 00)*
//
// All numbers big-endian. One reference table spans the pairs, so a later pair may name an
// object of an earlier one. Files are untrusted: any damage throws swf::FormatError.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "swf/format/amf0.h"

namespace swf::loading {

struct SolFile {
    std::string name;
    std::vector<amf0::Property> data;
    bool operator==(const SolFile&) const = default;
};

// Larger files are refused unread.
inline constexpr std::size_t kMaxSolFileBytes = std::size_t{16} * 1024 * 1024;

SolFile readSolFile(std::span<const std::uint8_t> bytes, amf0::Limits limits = {});
std::vector<std::uint8_t> writeSolFile(const SolFile& file, amf0::Limits limits = {});

}  // namespace swf::loading
