#pragma once

// The entities of text field HTML, one decoder for both readers of it (the live field's and
// the renderer's): amp, lt, gt, quot, apos, nbsp, #N and #xH, in text and in attribute values
// alike. An entity that is unknown or names no valid character stays as it stands.

#include <cstddef>
#include <string>
#include <string_view>

namespace swf {

// The longest stretch from '&' to ';' read as one entity ("&#x10FFFF;" fits with room).
inline constexpr std::size_t kMaxHtmlEntity = 12;

// The text one entity body (between '&' and ';') stands for, or empty when it stands for none.
std::u16string htmlEntity(std::u16string_view body);
std::u16string htmlEntity(std::string_view body);

// The text with every entity decoded (UTF-8 in and out, or UTF-16 in and out). Never longer
// than what it reads.
std::string decodeHtmlEntities(std::string_view utf8);
std::u16string decodeHtmlEntities(std::u16string_view units);

}  // namespace swf
