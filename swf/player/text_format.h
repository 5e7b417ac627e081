#pragma once

// How text in a field looks: the full format every character of a field has, and the partial
// format scripts hold in a TextFormat object, where any field may be unset (null). Distances
// are twips; colours are 0xRRGGBB. The paragraph fields (align to tabStops) of a paragraph's
// first character decide how the whole paragraph is laid out.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "swf/format/definitions.h"

namespace swf {

// The face of fields that name none.
inline constexpr const char* kDefaultTextFace = "Times New Roman";
// Tab stops kept at most in one format.
inline constexpr std::size_t kMaxTabStops = 64;

struct TextFormat {
    std::string font = kDefaultTextFace;
    double size = 240;
    std::uint32_t color = 0;
    bool bold = false, italic = false, underline = false, kerning = false;
    double letterSpacing = 0;
    std::string url, target;
    TextAlign align = TextAlign::Left;
    double leftMargin = 0, rightMargin = 0, indent = 0, blockIndent = 0, leading = 0;
    bool bullet = false;
    std::vector<double> tabStops;
    bool operator==(const TextFormat&) const = default;
};

struct TextFormatChange {
    std::optional<std::string> font;
    std::optional<double> size;
    std::optional<std::uint32_t> color;
    std::optional<bool> bold, italic, underline, kerning;
    std::optional<double> letterSpacing;
    std::optional<std::string> url, target;
    std::optional<TextAlign> align;
    std::optional<double> leftMargin, rightMargin, indent, blockIndent, leading;
    std::optional<bool> bullet;
    std::optional<std::vector<double>> tabStops;
    bool operator==(const TextFormatChange&) const = default;

    // Every field set from a full format.
    static TextFormatChange of(const TextFormat& format);
    // Sets what this change sets.
    void applyTo(TextFormat& format) const;
    // Unsets each field that differs in `format` (getTextFormat over a range).
    void keepCommon(const TextFormat& format);
};

}  // namespace swf
