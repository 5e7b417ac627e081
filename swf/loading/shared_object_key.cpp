/*
 * Works out the place of a shared object from the movie's origin, the name and the optional
 * localPath, without touching the disk. The raw name is split and checked first, then the folder
 * path is chosen and checked against the movie's own, and only after that is each part escaped.
 * The same input must keep giving the same key, since stored data is found again only through it.
 * Changes to the escaping, the hash or the limits can therefore put existing data out of reach.
 */
#include "swf/loading/shared_object_key.h"

#include <cstdint>
#include <cstdio>

namespace swf::loading {

namespace {

constexpr std::size_t kMaxNameBytes = 256;
// Counts the folders below the origin and the parts of the name together, the file included.
constexpr std::size_t kMaxParts = 16;
constexpr std::size_t kMaxComponentBytes = 120;

std::uint64_t fnv1a(std::string_view text) {
    std::uint64_t h = 0xcbf29ce484222325u;
    // Read as unsigned, so bytes from 0x80 up do not sign-extend into the hash. The multiplication
    // wraps at 64 bits by design of FNV-1a.
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3u;
    }
    return h;
}

std::string hex16(std::uint64_t v) {
    // Sixteen digits, padded with zeros, and the terminator.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// The slash is not refused here because it separates the parts of a name.
bool refusedNameByte(unsigned char c) {
    if (c < 0x20 || c == 0x7F) return true;
    switch (c) {
        case '~':
        case '%':
        case '&':
        case '\\':
        case ';':
        case ':':
        case '"':
        case '\'':
        case ',':
        case '<':
        case '>':
        case '?':
        case '#':
        case ' ':
            return true;
        default:
            return false;
    }
}

bool badPart(const std::string& part) {
    return part.empty() || part == "." || part == "..";
}

// The parts of a name, or nothing when the name is refused.
std::optional<std::vector<std::string>> nameParts(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameBytes) return std::nullopt;
    for (unsigned char c : name)
        if (refusedNameByte(c)) return std::nullopt;
    std::vector<std::string> parts;
    std::size_t i = 0;
    // The loop takes one more part after the last slash, so "a/b" gives a and b, while "a/", "/a"
    // and "a//b" each yield an empty part and are refused.
    for (;;) {
        const std::size_t slash = name.find('/', i);
        const std::size_t end = slash == std::string_view::npos ? name.size() : slash;
        std::string part(name.substr(i, end - i));
        if (badPart(part)) return std::nullopt;
        parts.push_back(std::move(part));
        if (slash == std::string_view::npos) break;
        i = slash + 1;
    }
    if (parts.size() > kMaxParts) return std::nullopt;
    return parts;
}

// Compares whole parts, so "game" does not lead "games/x". An empty lead matches every path.
bool startsWith(const std::vector<std::string>& whole, const std::vector<std::string>& lead) {
    if (lead.size() > whole.size()) return false;
    for (std::size_t i = 0; i < lead.size(); ++i)
        if (whole[i] != lead[i]) return false;
    return true;
}

}  // namespace

std::string safeComponent(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A percent sign is itself escaped, to %25, so different texts stay different. A leading
        // dot is escaped too, which turns ".." into "%2E.".
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || (c == '.' && i > 0);
        if (plain) {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    // A lone percent sign cannot come from the escaping, where two digits follow it.
    if (out.empty()) return "%";
    // 100 bytes, the tilde and 16 digits make 117, within the limit. The tilde would be escaped in
    // ordinary text, so a shortened result cannot equal an unshortened one.
    if (out.size() > kMaxComponentBytes) out = out.substr(0, 100) + "~" + hex16(fnv1a(text));
    return out;
}

std::string SharedObjectKey::relativePath() const {
    std::string out = origin;
    for (const std::string& f : folders) out += "/" + f;
    return out + "/" + file;
}

std::string originKey(const MovieOrigin& origin) {
    if (origin.kind == MovieOrigin::Kind::Web) return "web/" + safeComponent(origin.host);
    const std::string folder = origin.folder();
    const auto parts = pathComponents(folder);
    // The label only helps a reader; the hash tells apart folders that share a last name. Forty
    // bytes escape to at most 120, so safeComponent never shortens it.
    std::string label = parts.empty() ? "root" : parts.back().substr(0, 40);
    return "local/" + safeComponent(label) + "~" + hex16(fnv1a(folder));
}

std::optional<SharedObjectKey> sharedObjectKey(const MovieOrigin& origin, std::string_view name,
                                               std::optional<std::string_view> localPath) {
    auto names = nameParts(name);
    if (!names) return std::nullopt;
    const std::vector<std::string> moviePath = pathComponents(origin.path);
    std::vector<std::string> chosen = moviePath;
    if (localPath) {
        chosen = pathComponents(*localPath);
        if (!startsWith(moviePath, chosen)) return std::nullopt;
    }
    // A local movie's origin is its folder: only what lies below it names a place in the store.
    std::size_t skip = 0;
    if (origin.kind == MovieOrigin::Kind::Local)
        skip = std::min(chosen.size(), pathComponents(origin.folder()).size());
    if (chosen.size() - skip + names->size() > kMaxParts) return std::nullopt;

    SharedObjectKey key;
    key.origin = originKey(origin);
    for (std::size_t i = skip; i < chosen.size(); ++i)
        key.folders.push_back(safeComponent(chosen[i]));
    for (std::size_t i = 0; i + 1 < names->size(); ++i)
        key.folders.push_back(safeComponent((*names)[i]));
    // The suffix is added after escaping, so shortening a long name cannot cut it off.
    key.file = safeComponent(names->back()) + ".sol";
    return key;
}

}  // namespace swf::loading
