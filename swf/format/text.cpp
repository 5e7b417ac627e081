/*
 * Turns the 8-bit text of a movie into UTF-8. Each public function walks its input once and
 * appends to one output string, with append1252 handling the bytes taken as Windows-1252. For
 * newer movies decodeText first measures a sequence with utf8SequenceLength and copies it
 * unchanged when it is valid. Nothing is kept between calls, and malformed input is converted
 * rather than reported.
 */
#include "swf/format/text.h"

namespace swf {
namespace {

// Code points of 0x80..0x9F in Windows-1252; the five unassigned bytes map to themselves.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes are the longest form written here, enough because the largest value append1252
// passes is 0x2122. For example, 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void append1252(std::string& out, std::uint8_t b) {
    appendUtf8(out, b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : char32_t{b});
}

// Length of the valid UTF-8 sequence starting at bytes[i], or 0 if it is not one.
std::size_t utf8SequenceLength(std::span<const std::uint8_t> bytes, std::size_t i) {
    std::uint8_t b = bytes[i];
    std::size_t len;
    char32_t min;
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) {
        len = 2;
        min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3;
        min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > bytes.size()) return 0;
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    char32_t cp = b & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        if ((bytes[i + k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (bytes[i + k] & 0x3F);
    }
    // Refuses overlong forms (C0 80 gives 0, below the minimum of 0x80), values past the end of
    // Unicode, and surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

std::string windows1252ToUtf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes) append1252(out, b);
    return out;
}

std::string decodeText(std::span<const std::uint8_t> bytes, int swfVersion) {
    if (swfVersion < 6) return windows1252ToUtf8(bytes);
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t len = utf8SequenceLength(bytes, i);
        // Advances by one byte only, so that the bytes after a bad lead are tried afresh: E9 41 at
        // the end of the text gives U+00E9 and then "A".
        if (len == 0) {
            append1252(out, bytes[i]);
            ++i;
        } else {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), len);
            i += len;
        }
    }
    return out;
}

}  // namespace swf
