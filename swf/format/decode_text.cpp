/*
 * Decodes static text, as runs of glyph indices and advances, and editable text fields. Both are
 * driven by flag bytes that say which fields follow, so the reads must keep the stored order. A
 * static text record leaves a field it does not store at its default; carrying a font or color
 * over from the previous record is not done here.
 */
#include "swf/format/tag_bodies.h"

namespace swf::tags {

TextDefinition defineText(Reader& r, int textVersion) {
    TextDefinition d;
    d.version = textVersion;
    d.id = r.u16();
    d.bounds = r.rect();
    d.matrix = r.matrix();
    int glyphBits = r.u8();
    int advanceBits = r.u8();
    // These widths are set once and hold for every record; the limit keeps the values within what
    // the 32-bit reads below can return.
    if (glyphBits > 32 || advanceBits > 32) r.fail("glyph field wider than 32 bits");
    // A record whose type bit is clear ends the list (normally a zero byte).
    while (!r.atEnd()) {
        std::uint8_t flags = r.u8();
        if ((flags & 0x80) == 0) break;
        TextRecord rec;
        if (flags & 0x08) rec.fontId = r.u16();
        if (flags & 0x04) rec.color = textVersion >= 2 ? r.rgba() : r.rgb();
        if (flags & 0x01) rec.xOffset = r.s16();
        if (flags & 0x02) rec.yOffset = r.s16();
        // The font flag announces two fields, the id and the height, with color and offsets stored
        // between them.
        if (flags & 0x08) rec.height = r.u16();
        std::size_t count = r.u8();
        // Checked before allocating: 10 entries of 5 + 9 bits need 140 bits to be left.
        if (count * static_cast<std::size_t>(glyphBits + advanceBits) > r.bitsRemaining())
            r.fail("glyph entries run past the tag");
        r.charge(sizeof(TextRecord) + count * sizeof(GlyphEntry));
        rec.glyphs.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            GlyphEntry g;
            g.index = r.ub(glyphBits);
            g.advance = r.sb(advanceBits);
            rec.glyphs.push_back(g);
        }
        // Entries are packed bits and may end inside a byte, but the next record starts on a whole
        // one.
        r.align();
        d.records.push_back(std::move(rec));
    }
    return d;
}

EditTextDefinition defineEditText(Reader& r, int swfVersion) {
    EditTextDefinition d;
    d.id = r.u16();
    d.bounds = r.rect();
    std::uint8_t f1 = r.u8();
    std::uint8_t f2 = r.u8();
    // Flags that only announce a field stay local; the ones that describe the text field itself go
    // into d.
    bool hasText = f1 & 0x80;
    d.wordWrap = f1 & 0x40;
    d.multiline = f1 & 0x20;
    d.password = f1 & 0x10;
    d.readOnly = f1 & 0x08;
    bool hasColor = f1 & 0x04;
    bool hasMaxLength = f1 & 0x02;
    bool hasFont = f1 & 0x01;
    bool hasFontClass = f2 & 0x80;
    d.autoSize = f2 & 0x40;
    d.hasLayout = f2 & 0x20;
    d.noSelect = f2 & 0x10;
    d.border = f2 & 0x08;
    d.wasStatic = f2 & 0x04;
    d.html = f2 & 0x02;
    d.useOutlines = f2 & 0x01;
    if (hasFont) d.fontId = r.u16();
    if (hasFontClass) d.fontClass = r.string(swfVersion);
    // One height serves both ways of naming a font, so either flag brings it.
    if (hasFont || hasFontClass) d.fontHeight = r.u16();
    if (hasColor) d.color = r.rgba();
    if (hasMaxLength) d.maxLength = r.u16();
    if (d.hasLayout) {
        std::uint8_t align = r.u8();
        // Values above 3 name no alignment and fall back to Left instead of failing.
        d.align = align <= 3 ? static_cast<TextAlign>(align) : TextAlign::Left;
        d.leftMargin = r.u16();
        d.rightMargin = r.u16();
        d.indent = r.u16();
        d.leading = r.s16();
    }
    // The variable name has no flag: it is stored even when empty, ahead of the initial text.
    d.variableName = r.string(swfVersion);
    if (hasText) d.initialText = r.string(swfVersion);
    return d;
}

}  // namespace swf::tags
