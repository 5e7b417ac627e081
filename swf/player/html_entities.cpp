/*
 * Turns HTML entities into the characters they stand for, for UTF-8 and UTF-16 text alike. The
 * work is done by templates over the character type, and the public overloads only pick the
 * instance. decodeAll looks for a ';' close behind an '&', entityOf judges what lies between, and
 * appendDecoded puts its UTF-16 answer into the output's encoding. An empty answer means no
 * entity, and the '&' then stays as text.
 */
#include "swf/player/html_entities.h"

#include <cstdint>

#include "swf/player/text_field.h"

namespace swf {

namespace {

// The names are plain ASCII, so comparing unit by unit serves both encodings. Case counts: "AMP"
// does not match.
template <class C>
bool named(std::basic_string_view<C> body, std::string_view name) {
    if (body.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (body[i] != static_cast<C>(name[i])) return false;
    return true;
}

int digitValue(char32_t c, bool hex) {
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
    if (!hex) return -1;
    if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a' + 10);
    if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A' + 10);
    return -1;
}

template <class C>
std::u16string entityOf(std::basic_string_view<C> body) {
    if (named(body, "amp")) return u"&";
    if (named(body, "lt")) return u"<";
    if (named(body, "gt")) return u">";
    if (named(body, "quot")) return u"\"";
    if (named(body, "apos")) return u"'";
    if (named(body, "nbsp")) return u"\u00a0";
    if (body.size() < 2 || body[0] != static_cast<C>('#')) return {};
    const bool hex = body[1] == static_cast<C>('x') || body[1] == static_cast<C>('X');
    const std::basic_string_view<C> digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return {};
    std::uint32_t v = 0;
    for (const C c : digits) {
        const int d = digitValue(static_cast<char32_t>(c), hex);
        if (d < 0) return {};
        v = v * (hex ? 16u : 10u) + static_cast<std::uint32_t>(d);
        // Checked after each digit, which keeps v from overflowing: at most 0x10ffff times 16 plus
        // 15 still fits 32 bits.
        if (v > 0x10ffff) return {};
    }
    if (v == 0 || (v >= 0xd800 && v < 0xe000)) return {};
    // Past 16 bits a surrogate pair is needed: 0x1F600 less 0x10000 is 0xF600, which gives 0xD83D
    // and 0xDE00.
    if (v >= 0x10000) {
        v -= 0x10000;
        return {static_cast<char16_t>(0xd800 + (v >> 10)),
                static_cast<char16_t>(0xdc00 + (v & 0x3ff))};
    }
    return {static_cast<char16_t>(v)};
}

void appendDecoded(std::string& out, const std::u16string& e) {
    out += utf16ToUtf8(e);
}

void appendDecoded(std::u16string& out, const std::u16string& e) {
    out += e;
}

template <class C>
std::basic_string<C> decodeAll(std::basic_string_view<C> s) {
    std::basic_string<C> out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t amp = s.find(static_cast<C>('&'), i);
        if (amp == std::basic_string_view<C>::npos) {
            out.append(s.substr(i));
            break;
        }
        out.append(s.substr(i, amp - i));
        const std::size_t semi =
            s.substr(0, amp + kMaxHtmlEntity + 1).find(static_cast<C>(';'), amp + 1);
        if (semi != std::basic_string_view<C>::npos) {
            const std::u16string e = entityOf(s.substr(amp + 1, semi - amp - 1));
            if (!e.empty()) {
                appendDecoded(out, e);
                i = semi + 1;
                continue;
            }
        }
        // Only the '&' is copied and the search resumes right behind it, so "&x&lt;" still becomes
        // "&x<".
        out.push_back(s[amp]);
        i = amp + 1;
    }
    return out;
}

}  // namespace

std::u16string htmlEntity(std::u16string_view body) {
    return entityOf(body);
}

std::u16string htmlEntity(std::string_view body) {
    return entityOf(body);
}

std::string decodeHtmlEntities(std::string_view utf8) {
    return decodeAll(utf8);
}

std::u16string decodeHtmlEntities(std::u16string_view units) {
    return decodeAll(units);
}

}  // namespace swf
