#pragma once

// Tag bodies for fonts and text, for tests that need glyphs, static text and edit text fields:
// DefineFont with DefineFontInfo, DefineFont2 and 3, DefineText 1 and 2, DefineEditText. Tag
// codes are those of swf_writer.h.

#include <optional>
#include <utility>

#include "swf_writer.h"

namespace swf::testing {

// A glyph as closed polygons in font units (EM square 1024, or 20480 for DefineFont3), y down.
struct GlyphOutline {
    std::vector<std::vector<std::pair<int, int>>> contours;
};
GlyphOutline squareGlyph(int left, int top, int size);

// A glyph shape: one fill style (fill 1, right of edges running clockwise), straight edges.
ShapeDesc glyphShape(const GlyphOutline& glyph);

struct FontSpec {
    std::uint16_t id = 1;
    std::string name = "Test";
    bool bold = false, italic = false;
    std::vector<GlyphOutline> glyphs;
    std::vector<std::uint16_t> codes;  // one per glyph
    bool layout = false;
    std::int16_t ascent = 0, descent = 0, leading = 0;
    std::vector<std::int16_t> advances;  // one per glyph
    struct Kerning {
        std::uint16_t left, right;
        std::int16_t adjustment;
    };
    std::vector<Kerning> kerning;
};

// The font "Squares" of the scripted text tests: one glyph, 'W', a square of 800 units standing
// on the baseline, advance 1000, ascent 800 and descent 224. At 20 pixels a 'W' is a square of
// 15.6 pixels every 19.5 pixels, on lines 20 pixels high.
FontSpec squaresFont(std::uint16_t id = 1);

// DefineFont2 (version 2) or DefineFont3 (version 3) body.
Bytes defineFont2Body(const FontSpec& font, int version = 2);
// DefineFont body (glyphs only) and the DefineFontInfo (1) or DefineFontInfo2 (2) that names
// the font and gives its codes.
Bytes defineFontBody(const FontSpec& font);
Bytes defineFontInfoBody(const FontSpec& font, int version = 1);

struct TextRecordSpec {
    std::optional<std::uint16_t> fontId;
    std::uint16_t height = 0;    // written with fontId
    std::optional<Color> color;  // DefineText writes RGB only
    std::optional<std::int16_t> x, y;
    std::vector<std::pair<std::uint32_t, std::int32_t>> glyphs;  // index, advance
};

// DefineText (version 1) or DefineText2 (version 2) body.
Bytes defineTextBody(std::uint16_t id, const Rect& bounds, const Matrix& matrix,
                     const std::vector<TextRecordSpec>& records, int version = 1);

struct EditTextSpec {
    std::uint16_t id = 1;
    Rect bounds;
    bool wordWrap = false, multiline = false, password = false, readOnly = true, autoSize = false,
         noSelect = false, border = false, html = false, useOutlines = false;
    std::optional<std::uint16_t> fontId;
    std::uint16_t fontHeight = 240;
    std::optional<Color> color;
    std::optional<std::uint16_t> maxLength;
    bool layout = false;
    std::uint8_t align = 0;  // 0 left, 1 right, 2 centre, 3 justify
    std::uint16_t leftMargin = 0, rightMargin = 0, indent = 0;
    std::int16_t leading = 0;
    std::string variableName;
    std::optional<std::string> text;  // UTF-8
};

Bytes defineEditTextBody(const EditTextSpec& field);

}  // namespace swf::testing
