/*
 * Translates between name/value pairs and URL-encoded text. Decoding splits at '&' and then at the
 * first '=' before it unescapes, so an escaped separator stays part of its name or value. Encoding
 * escapes both sides before joining them, which keeps the separators unambiguous.
 */
#include "swf/loading/url_variables.h"

#include <cstdint>

#include "swf/loading/utf8.h"

namespace swf::loading {

namespace {

// The four hex digits of a %uXXXX escape at text[i], or -1.
long unicodeEscape(std::string_view text, std::size_t i) {
    // Six characters must remain, from the '%' to the last digit, so the highest index read is i +
    // 5.
    if (i + 5 >= text.size() || text[i] != '%' || (text[i + 1] != 'u' && text[i + 1] != 'U'))
        return -1;
    long cp = 0;
    for (std::size_t k = 2; k < 6; ++k) {
        const int d = hexDigit(text[i + k]);
        if (d < 0) return -1;
        cp = cp * 16 + d;
    }
    return cp;
}

std::string unescape(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plusIsSpace) {
            out += ' ';
        } else if (long unit = unicodeEscape(text, i); unit >= 0) {
            auto cp = static_cast<std::uint32_t>(unit);
            // Moves to the last digit of the escape; the loop's own increment steps past it.
            i += 5;
            // escape() writes characters past U+FFFF as two surrogate halves.
            if (long low = unicodeEscape(text, i + 1);
                cp >= 0xD800 && cp < 0xDC00 && low >= 0xDC00 && low < 0xE000) {
                // "%uD83D%uDE00" gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Without a
                // matching low half, cp stays a surrogate and appendUtf8 writes U+FFFD.
                cp = 0x10000 + ((cp - 0xD800) << 10) + static_cast<std::uint32_t>(low - 0xDC00);
                i += 6;
            }
            appendUtf8(out, cp);
        } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
                   hexDigit(text[i + 2]) >= 0) {
            // Adds the raw byte without checking it as UTF-8, so "%C3%A9" yields the two bytes of
            // one character.
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string urlEscape(std::string_view text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // As a signed char, a byte from 0x80 up could be negative and index outside kHex.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Unlike the decoding of variables, this keeps '+' as a plus sign.
std::string urlUnescape(std::string_view text) {
    return unescape(text, false);
}

UrlVariables decodeUrlVariables(std::string_view text, std::size_t maxPairs) {
    UrlVariables out;
    std::size_t i = 0;
    // After a trailing '&', i equals the text's size; that last part is empty and gets skipped.
    while (i <= text.size() && out.size() < maxPairs) {
        const std::size_t amp = text.find('&', i);
        const std::size_t end = amp == std::string_view::npos ? text.size() : amp;
        const std::string_view part = text.substr(i, end - i);
        if (!part.empty()) {
            const std::size_t eq = part.find('=');
            // Only the first '=' splits, so "a=b=c" is the name "a" with the value "b=c".
            if (eq == std::string_view::npos)
                out.emplace_back(unescape(part, true), std::string());
            else
                out.emplace_back(unescape(part.substr(0, eq), true),
                                 unescape(part.substr(eq + 1), true));
        }
        if (amp == std::string_view::npos) break;
        i = amp + 1;
    }
    return out;
}

std::string encodeUrlVariables(const UrlVariables& variables) {
    std::string out;
    for (const auto& [name, value] : variables) {
        // Each pair adds at least its '=', so out is empty only before the first pair, even when
        // names are empty.
        if (!out.empty()) out += '&';
        out += urlEscape(name);
        out += '=';
        out += urlEscape(value);
    }
    return out;
}

}  // namespace swf::loading
