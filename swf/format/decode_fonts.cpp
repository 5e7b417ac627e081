/*
 * Decodes font bodies into FontDefinition. The define functions each build a new font, while
 * fontInfo and fontAlignZones amend one decoded earlier and rely on its glyph count to know when
 * to stop. In defineFont and defineFont2 the glyph shapes are located by offsets counted from the
 * start of the offset table, so both take the remaining bytes as one span and hand it to
 * readGlyphShapes.
 */
#include "swf/format/records.h"
#include "swf/format/tag_bodies.h"

namespace swf::tags {
namespace {

// Glyph shapes stored one after another, located by offsets from the start of the table.
void readGlyphShapes(std::span<const std::uint8_t> table, std::size_t tableOffset,
                     const std::vector<std::size_t>& offsets, std::size_t end,
                     std::vector<Glyph>& glyphs, MemoryBudget* budget) {
    // Each shape ends where the next begins, and the last at end: offsets 6, 20, 31 with end 50
    // give 6-20, 20-31 and 31-50. The caller must have sized glyphs to at least the number of
    // offsets.
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        std::size_t start = offsets[i];
        std::size_t stop = i + 1 < offsets.size() ? offsets[i + 1] : end;
        // This rejects offsets that run backwards as well as those past the table, so the subspan
        // below stays in range and its length cannot wrap.
        if (start > stop || stop > table.size())
            throw FormatError(ErrorKind::Malformed, tableOffset + start,
                              "glyph " + std::to_string(i) + " lies outside its font");
        // A separate Reader per glyph keeps one shape from reading into the next, while the shared
        // budget still counts them all together.
        Reader g(table.subspan(start, stop - start), tableOffset + start, budget);
        g.charge(sizeof(StyleTable));
        glyphs[i].shape = records::shapeWithoutStyle(g);
    }
}

}  // namespace

FontDefinition defineFont(Reader& r) {
    FontDefinition f;
    f.version = 1;
    f.id = r.u16();
    // A body holding only the id is a font without glyphs.
    if (r.atEnd()) return f;
    std::size_t tableOffset = r.offset();
    std::span<const std::uint8_t> table = r.bytes(r.remaining());
    Reader t(table, tableOffset, r.budget());
    std::size_t first = t.u16();
    // No glyph count is stored. The first shape follows the 16-bit offsets directly, so its offset
    // is also the size of that table: 6 means three glyphs.
    std::size_t count = first / 2;
    if (count == 0) return f;
    // One offset has been read already, so count - 1 remain; the zero case must return first or
    // this would wrap.
    t.expectItems<Glyph>(count - 1, 2);
    std::vector<std::size_t> offsets{first};
    for (std::size_t i = 1; i < count; ++i) offsets.push_back(t.u16());
    f.glyphs.resize(count);
    readGlyphShapes(table, tableOffset, offsets, table.size(), f.glyphs, r.budget());
    return f;
}

FontDefinition defineFont2(Reader& r, int fontVersion, int swfVersion) {
    FontDefinition f;
    f.version = fontVersion;
    f.id = r.u16();
    std::uint8_t flags = r.u8();
    f.hasLayout = flags & 0x80;
    f.shiftJis = flags & 0x40;
    f.smallText = flags & 0x20;
    f.ansi = flags & 0x10;
    bool wideOffsets = flags & 0x08;
    f.wideCodes = flags & 0x04;
    f.italic = flags & 0x02;
    f.bold = flags & 0x01;
    f.language = r.u8();
    std::size_t nameLength = r.u8();
    f.name = r.fixedString(nameLength, swfVersion);
    std::size_t count = r.u16();
    std::size_t offsetSize = wideOffsets ? 4 : 2;
    // With no glyphs the offset table may be missing altogether, so reading on would fail.
    if (count == 0 && r.atEnd()) return f;
    r.expectItems<Glyph>(count, offsetSize);
    std::size_t tableOffset = r.offset();
    std::span<const std::uint8_t> table = r.bytes(r.remaining());
    Reader t(table, tableOffset);
    std::vector<std::size_t> offsets;
    offsets.reserve(count);
    for (std::size_t i = 0; i < count; ++i) offsets.push_back(wideOffsets ? t.u32() : t.u16());
    // The code table offset follows the glyph offsets in the same width. It also serves as the end
    // of the last glyph shape.
    std::size_t codeTable = t.atEnd() && count == 0 ? t.position()
                            : wideOffsets           ? t.u32()
                                                    : t.u16();
    if (codeTable > table.size())
        throw FormatError(ErrorKind::Malformed, tableOffset, "code table lies outside its font");
    f.glyphs.resize(count);
    readGlyphShapes(table, tableOffset, offsets, codeTable, f.glyphs, r.budget());

    Reader rest(table.subspan(codeTable), tableOffset + codeTable, r.budget());
    // Codes, advances and bounds are stored as separate runs, each in glyph order, hence one loop
    // over the glyphs for each.
    for (Glyph& g : f.glyphs) g.code = f.wideCodes ? rest.u16() : rest.u8();
    if (f.hasLayout) {
        f.ascent = rest.s16();
        f.descent = rest.s16();
        f.leading = rest.s16();
        for (Glyph& g : f.glyphs) g.advance = rest.s16();
        for (Glyph& g : f.glyphs) g.bounds = rest.rect();
        // Some writers leave out the kerning table when it is empty.
        if (rest.remaining() >= 2) {
            std::size_t kerningCount = rest.u16();
            // A pair takes two codes and a 16-bit adjustment: 2 + 2 + 2 bytes with wide codes, 1 +
            // 1 + 2 without.
            rest.expectItems<KerningPair>(kerningCount, f.wideCodes ? 6 : 4);
            f.kerning.reserve(kerningCount);
            for (std::size_t i = 0; i < kerningCount; ++i) {
                KerningPair k;
                k.left = f.wideCodes ? rest.u16() : rest.u8();
                k.right = f.wideCodes ? rest.u16() : rest.u8();
                k.adjustment = rest.s16();
                f.kerning.push_back(k);
            }
        }
    }
    return f;
}

FontDefinition defineFont4(Reader& r, int swfVersion) {
    FontDefinition f;
    f.version = 4;
    f.id = r.u16();
    std::uint8_t flags = r.u8();
    f.italic = flags & 0x02;
    f.bold = flags & 0x01;
    f.name = r.string(swfVersion);
    // The font data is kept as raw bytes, and glyphs stays empty.
    f.fontData = r.rest();
    return f;
}

// Overwrites the name, style flags and codes of a font whose glyphs are already in place; with no
// glyphs, no codes are read.
void fontInfo(Reader& r, int infoVersion, int swfVersion, FontDefinition& font) {
    std::size_t nameLength = r.u8();
    font.name = r.fixedString(nameLength, swfVersion);
    std::uint8_t flags = r.u8();
    // These bits are laid out differently from those in defineFont2: italic is 0x04 here and 0x02
    // there.
    font.smallText = flags & 0x20;
    font.shiftJis = flags & 0x10;
    font.ansi = flags & 0x08;
    font.italic = flags & 0x04;
    font.bold = flags & 0x02;
    // From version 2 on codes are 16 bits wide whatever the flag says.
    font.wideCodes = infoVersion >= 2 || (flags & 0x01);
    if (infoVersion >= 2) font.language = r.u8();
    for (Glyph& g : font.glyphs) {
        // A short code table is accepted; the glyphs left over keep the code they had.
        if (r.atEnd()) break;
        g.code = font.wideCodes ? r.u16() : r.u8();
    }
}

void fontAlignZones(Reader& r, FontDefinition& font) {
    font.alignZoneHint = static_cast<std::uint8_t>(r.ub(2));
    r.align();
    // Zones replace any set earlier. Entry i belongs to glyph i, so reading stops at the glyph
    // count, and there may be fewer zones than glyphs.
    font.alignZones.clear();
    while (!r.atEnd() && font.alignZones.size() < font.glyphs.size()) {
        GlyphAlignZones z;
        std::size_t n = r.u8();
        // Each zone is two 16-bit floats, hence 4 bytes.
        r.expectItems<AlignZone>(n, 4);
        r.charge(sizeof(GlyphAlignZones));
        for (std::size_t i = 0; i < n; ++i) {
            AlignZone a;
            a.position = r.f16();
            a.range = r.f16();
            z.zones.push_back(a);
        }
        std::uint8_t mask = r.u8();
        z.maskY = mask & 0x02;
        z.maskX = mask & 0x01;
        font.alignZones.push_back(std::move(z));
    }
}

}  // namespace swf::tags
