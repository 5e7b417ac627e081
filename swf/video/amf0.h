#pragma once

// AMF0 values, as FLV script tags carry them (onMetaData and cue points). Reading is bounded:
// nesting, the number of values and every length are checked against the data and limits.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace swf::video {

struct AmfValue {
    enum class Type { Number, Boolean, String, Object, Null, Undefined, Array, Date };
    Type type = Type::Undefined;
    double number = 0;  // Number; Date: milliseconds since 1970
    bool boolean = false;
    std::string string;
    // Object and ECMA array members in order; strict array elements have empty names.
    std::vector<std::pair<std::string, AmfValue>> members;

    // A member by name, or null.
    const AmfValue* get(std::string_view name) const;
    // The member's number, or `fallback` if it is missing or not a number.
    double numberAt(std::string_view name, double fallback = 0) const;
};

struct AmfLimits {
    int maxDepth = 32;
    std::size_t maxValues = 65536;
};

// Reads one value from the front of `data` and moves `data` past it; nothing on damage.
std::optional<AmfValue> readAmf0(std::span<const std::uint8_t>& data, const AmfLimits& = {});

}  // namespace swf::video
