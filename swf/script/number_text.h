#pragma once

// Numbers as scripts print and read them: 15 significant digits as the classic player shows
// them, otherwise the ECMA-262 forms; radix output for Number.toString(radix).

#include <string>
#include <string_view>

namespace swf::script {

std::string formatNumber(double d);
// Integers in another base (2..36); fractions keep their integer part, as the player does.
std::string formatNumberRadix(double d, int radix);
// ToNumber of a string: decimal with optional exponent, "0x" hex, surrounding white space;
// anything else NaN. An empty (or all-blank) string gives `empty`.
double parseNumber(std::string_view text, double empty);
// parseInt and parseFloat.
double parseIntPrefix(std::string_view text, int radix);
double parseFloatPrefix(std::string_view text);

}  // namespace swf::script
