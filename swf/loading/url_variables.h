#pragma once

// Variables as loadVariables and LoadVars send and receive them:
// "name=value&name2=value2", '+' for a space and %XX for any other byte.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace swf::loading {

using UrlVariables = std::vector<std::pair<std::string, std::string>>;

// Pairs in the order written; a part with no '=' is a name with an empty value, empty parts
// are skipped, a '%' not followed by two hex digits is kept as it is, and %uXXXX (as escape()
// writes characters outside Latin-1) becomes UTF-8. At most maxPairs pairs are read.
UrlVariables decodeUrlVariables(std::string_view text, std::size_t maxPairs = 65536);
std::string encodeUrlVariables(const UrlVariables& variables);

// The classic escape(): letters and digits kept, every other byte as %XX (uppercase).
std::string urlEscape(std::string_view text);
std::string urlUnescape(std::string_view text);

}  // namespace swf::loading
