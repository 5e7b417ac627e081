/*
 * Writes the movie summary as JSON by plain string building, without a JSON library. Each member
 * is appended by a local lambda that expects a value already in JSON form, so text has to go
 * through the quoting helper first. The tag counts and the warnings are gathered into strings of
 * their own and then added like the other members.
 */
#include "swf/format/movie_info.h"

#include <cstdio>
#include <map>

#include "swf/format/tag_codes.h"

namespace swf {
namespace {

std::string quoted(const std::string& s) {
    std::string out = "\"";
    // Read as unsigned, so that the bytes of multi-byte UTF-8 characters (0x80 and up) are not
    // taken for control characters below; they are copied unchanged.
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string number(double v) {
    char buf[32];
    // Ten significant digits without trailing zeros: 550.0 prints as 550 and 12.5 as 12.5.
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

std::string colour(const std::optional<Rgba>& c) {
    // An absent colour becomes a JSON null without quotes; a present one is a quoted hex string
    // that leaves out the alpha.
    if (!c) return "null";
    char buf[16];
    std::snprintf(buf, sizeof buf, "\"#%02x%02x%02x\"", c->r, c->g, c->b);
    return buf;
}

}  // namespace

std::string movieInfoJson(const Movie& m, std::size_t storedSize) {
    const Header& h = m.header;
    std::string j = "{\n";
    auto field = [&](const char* name, const std::string& value, bool last = false) {
        j += "  \"";
        j += name;
        j += "\": " + value + (last ? "\n" : ",\n");
    };
    field("version", std::to_string(h.version));
    field("compression", quoted(compressionName(h.compression)));
    field("fileSize", std::to_string(storedSize));
    field("declaredLength", std::to_string(h.declaredLength));
    field("actualLength", std::to_string(m.actualLength));
    // The rectangle stays in twips, while width and height are in pixels at 20 twips each: 11000
    // twips print as 550.
    field("stage", "{\"twips\": {\"xMin\": " + std::to_string(h.stage.xMin) +
                       ", \"xMax\": " + std::to_string(h.stage.xMax) +
                       ", \"yMin\": " + std::to_string(h.stage.yMin) +
                       ", \"yMax\": " + std::to_string(h.stage.yMax) +
                       "}, \"width\": " + number(h.stage.width() / 20.0) +
                       ", \"height\": " + number(h.stage.height() / 20.0) + "}");
    field("frameRate", number(h.frameRate()));
    field("frameCount", std::to_string(h.frameCount));
    field("framesRead", std::to_string(m.timeline.frames.size()));
    field("background", colour(m.background));
    field("actionScript3", m.isActionScript3() ? "true" : "false");
    field("definitions", std::to_string(m.dictionary.size()));

    // Summed by name because codes sharing a name would otherwise repeat a key in the object. The
    // map also sorts the output by name.
    std::map<std::string, std::size_t> byName;
    std::string unknownCodes;
    for (const auto& [code, count] : m.tagCounts) {
        if (const char* name = tagName(code)) {
            byName[name] += count;
        } else {
            if (!unknownCodes.empty()) unknownCodes += ", ";
            unknownCodes += std::to_string(code);
        }
    }
    std::string tags = "{";
    for (const auto& [name, count] : byName) {
        // The opening brace is already there, so a size above 1 means an entry precedes this one.
        if (tags.size() > 1) tags += ", ";
        tags += quoted(name) + ": " + std::to_string(count);
    }
    field("tags", tags + "}");
    field("unknownTags", std::to_string(m.unknownTags));
    field("unknownTagCodes", "[" + unknownCodes + "]");

    std::string warnings = "[";
    for (const Warning& w : m.warnings) {
        warnings += warnings.size() > 1 ? ",\n    " : "\n    ";
        warnings += "{\"offset\": " + std::to_string(w.offset) +
                    ", \"message\": " + quoted(w.message) + "}";
    }
    warnings += m.warnings.empty() ? "]" : "\n  ]";
    // The last member goes without the comma, which JSON does not allow before a closing brace. A
    // member added after this one must take over the flag.
    field("warnings", warnings, true);
    return j + "}\n";
}

}  // namespace swf
