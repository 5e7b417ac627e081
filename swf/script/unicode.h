#pragma once

// UTF-8 text as scripts see it: UTF-16 code units, and the Windows-1252 text of SWF 5 and
// older movies.

#include <cstddef>
#include <string>
#include <string_view>

namespace swf::script {

std::size_t utf16Length(std::string_view utf8);
// Malformed bytes read as U+FFFD.
std::u16string toUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string fromUtf16(std::u16string_view units);
void appendCodePoint(std::string& out, char32_t c);
// Windows-1252 bytes to UTF-8.
std::string fromWindows1252(std::string_view bytes);
// Latin-1 bytes to UTF-8.
std::string fromLatin1(std::string_view bytes);
bool isUtf8(std::string_view bytes);

}  // namespace swf::script
