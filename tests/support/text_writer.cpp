#include "text_writer.h"

#include <algorithm>

namespace swf::testing {
namespace {

int bitsForAll(std::initializer_list<std::int32_t> values) {
    int bits = 1;
    for (std::int32_t v : values) bits = std::max(bits, bitsForSigned(v));
    return bits;
}

// Shapes of all glyphs after an offset table; offsets count from the table's start.
Bytes glyphTable(const std::vector<GlyphOutline>& glyphs, bool wideOffsets,
                 std::size_t extraOffsets, std::vector<std::uint32_t>& offsets) {
    Bytes shapes;
    std::size_t entry = wideOffsets ? 4 : 2;
    std::size_t tableSize = entry * (glyphs.size() + extraOffsets);
    for (const auto& g : glyphs) {
        offsets.push_back(static_cast<std::uint32_t>(tableSize + shapes.size()));
        BitWriter w;
        glyphShape(g).write(w, 1, false);
        const Bytes& s = w.data();
        shapes.insert(shapes.end(), s.begin(), s.end());
    }
    offsets.push_back(static_cast<std::uint32_t>(tableSize + shapes.size()));  // end of shapes
    return shapes;
}

}  // namespace

GlyphOutline squareGlyph(int left, int top, int size) {
    return {{{{left, top}, {left + size, top}, {left + size, top + size}, {left, top + size}}}};
}

ShapeDesc glyphShape(const GlyphOutline& glyph) {
    ShapeDesc shape;
    bool first = true;
    for (const auto& contour : glyph.contours) {
        if (contour.empty()) continue;
        auto [x, y] = contour.front();
        if (first)
            shape.moveStyle(x, y, -1, 1, -1);
        else
            shape.moveTo(x, y);
        first = false;
        for (std::size_t i = 1; i <= contour.size(); ++i) {
            auto [px, py] = contour[i % contour.size()];
            shape.lineBy(px - x, py - y);
            x = px;
            y = py;
        }
    }
    return shape;
}

FontSpec squaresFont(std::uint16_t id) {
    FontSpec font;
    font.id = id;
    font.name = "Squares";
    font.glyphs = {squareGlyph(0, -800, 800)};
    font.codes = {u'W'};
    font.layout = true;
    font.ascent = 800;
    font.descent = 224;
    font.advances = {1000};
    return font;
}

Bytes defineFont2Body(const FontSpec& font, int version) {
    const bool wideCodes = true;
    BitWriter w;
    w.u16(font.id);
    w.ub(font.layout, 1);
    w.ub(0, 1);  // Shift-JIS
    w.ub(0, 1);  // small text
    w.ub(0, 1);  // ANSI
    w.ub(1, 1);  // wide offsets
    w.ub(wideCodes, 1);
    w.ub(font.italic, 1);
    w.ub(font.bold, 1);
    w.u8(1);  // language
    w.u8(static_cast<std::uint8_t>(font.name.size()));
    for (char c : font.name) w.u8(static_cast<std::uint8_t>(c));
    w.u16(static_cast<std::uint16_t>(font.glyphs.size()));
    std::vector<std::uint32_t> offsets;
    Bytes shapes = glyphTable(font.glyphs, true, 1, offsets);
    for (std::uint32_t o : offsets) w.u32(o);  // glyph offsets, then the code table's
    w.bytes(shapes);
    for (std::size_t i = 0; i < font.glyphs.size(); ++i)
        w.u16(i < font.codes.size() ? font.codes[i] : 0);
    if (font.layout) {
        w.s16(font.ascent);
        w.s16(font.descent);
        w.s16(font.leading);
        for (std::size_t i = 0; i < font.glyphs.size(); ++i)
            w.s16(i < font.advances.size() ? font.advances[i] : 0);
        for (std::size_t i = 0; i < font.glyphs.size(); ++i) writeRect(w, Rect{});
        w.u16(static_cast<std::uint16_t>(font.kerning.size()));
        for (const auto& k : font.kerning) {
            w.u16(k.left);
            w.u16(k.right);
            w.s16(k.adjustment);
        }
    }
    (void)version;  // both versions share the layout; the tag code tells them apart
    return w.data();
}

Bytes defineFontBody(const FontSpec& font) {
    BitWriter w;
    w.u16(font.id);
    std::vector<std::uint32_t> offsets;
    Bytes shapes = glyphTable(font.glyphs, false, 0, offsets);
    offsets.pop_back();  // DefineFont has no trailing offset
    for (std::uint32_t o : offsets) w.u16(static_cast<std::uint16_t>(o));
    w.bytes(shapes);
    return w.data();
}

Bytes defineFontInfoBody(const FontSpec& font, int version) {
    BitWriter w;
    w.u16(font.id);
    w.u8(static_cast<std::uint8_t>(font.name.size()));
    for (char c : font.name) w.u8(static_cast<std::uint8_t>(c));
    w.ub(0, 2);
    w.ub(0, 1);  // small text
    w.ub(0, 1);  // Shift-JIS
    w.ub(0, 1);  // ANSI
    w.ub(font.italic, 1);
    w.ub(font.bold, 1);
    w.ub(1, 1);                 // wide codes
    if (version == 2) w.u8(1);  // language
    for (std::size_t i = 0; i < font.glyphs.size(); ++i)
        w.u16(i < font.codes.size() ? font.codes[i] : 0);
    return w.data();
}

Bytes defineTextBody(std::uint16_t id, const Rect& bounds, const Matrix& matrix,
                     const std::vector<TextRecordSpec>& records, int version) {
    std::uint32_t maxIndex = 0;
    std::int32_t minAdvance = 0, maxAdvance = 0;
    for (const auto& r : records)
        for (auto [index, advance] : r.glyphs) {
            maxIndex = std::max(maxIndex, index);
            minAdvance = std::min(minAdvance, advance);
            maxAdvance = std::max(maxAdvance, advance);
        }
    const int glyphBits = std::max(1, bitsForUnsigned(maxIndex));
    const int advanceBits = bitsForAll({minAdvance, maxAdvance});
    BitWriter w;
    w.u16(id);
    writeRect(w, bounds);
    writeMatrix(w, matrix);
    w.u8(static_cast<std::uint8_t>(glyphBits));
    w.u8(static_cast<std::uint8_t>(advanceBits));
    for (const auto& r : records) {
        w.ub(1, 1);
        w.ub(0, 3);
        w.ub(r.fontId.has_value(), 1);
        w.ub(r.color.has_value(), 1);
        w.ub(r.y.has_value(), 1);
        w.ub(r.x.has_value(), 1);
        if (r.fontId) w.u16(*r.fontId);
        if (r.color) writeColor(w, *r.color, version >= 2);
        if (r.x) w.s16(*r.x);
        if (r.y) w.s16(*r.y);
        if (r.fontId) w.u16(r.height);
        w.u8(static_cast<std::uint8_t>(r.glyphs.size()));
        for (auto [index, advance] : r.glyphs) {
            w.ub(index, glyphBits);
            w.sb(advance, advanceBits);
        }
        w.align();
    }
    w.u8(0);
    return w.data();
}

Bytes defineEditTextBody(const EditTextSpec& f) {
    BitWriter w;
    w.u16(f.id);
    writeRect(w, f.bounds);
    w.ub(f.text.has_value(), 1);
    w.ub(f.wordWrap, 1);
    w.ub(f.multiline, 1);
    w.ub(f.password, 1);
    w.ub(f.readOnly, 1);
    w.ub(f.color.has_value(), 1);
    w.ub(f.maxLength.has_value(), 1);
    w.ub(f.fontId.has_value(), 1);
    w.ub(0, 1);  // font class
    w.ub(f.autoSize, 1);
    w.ub(f.layout, 1);
    w.ub(f.noSelect, 1);
    w.ub(f.border, 1);
    w.ub(0, 1);  // was static
    w.ub(f.html, 1);
    w.ub(f.useOutlines, 1);
    if (f.fontId) {
        w.u16(*f.fontId);
        w.u16(f.fontHeight);
    }
    if (f.color) writeColor(w, *f.color, true);
    if (f.maxLength) w.u16(*f.maxLength);
    if (f.layout) {
        w.u8(f.align);
        w.u16(f.leftMargin);
        w.u16(f.rightMargin);
        w.u16(f.indent);
        w.s16(f.leading);
    }
    w.string(f.variableName);
    if (f.text) w.string(*f.text);
    return w.data();
}

}  // namespace swf::testing
