#pragma once

// Character definitions: everything a movie's dictionary holds by character id. Binary payloads
// that later layers decode (JPEG/PNG/GIF bytes, zlib pixel data, sound samples, action bytes) are
// kept as bytes; every other field is decoded.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "swf/format/filters.h"
#include "swf/format/geometry.h"
#include "swf/format/shape.h"
#include "swf/format/sound_info.h"
#include "swf/format/timeline.h"

namespace swf {

struct ShapeDefinition {
    std::uint16_t id = 0;
    int version = 1;  // DefineShape 1..4
    Rect bounds;
    Rect edgeBounds;  // DefineShape4; otherwise equal to bounds
    bool usesFillWindingRule = false, usesNonScalingStrokes = false, usesScalingStrokes = false;
    Shape shape;
};

struct MorphShapeDefinition {
    std::uint16_t id = 0;
    int version = 1;  // DefineMorphShape 1..2
    Rect startBounds, endBounds, startEdgeBounds, endEdgeBounds;
    bool usesNonScalingStrokes = false, usesScalingStrokes = false;
    std::vector<MorphFillStyle> fills;
    std::vector<MorphLineStyle> lines;
    // Style indices in both refer to fills/lines above; their own style tables are empty.
    Shape startEdges, endEdges;
};

struct SpriteDefinition {
    std::uint16_t id = 0;
    Timeline timeline;
};

enum class BitmapKind : std::uint8_t {
    Jpeg,       // DefineBits: JPEG data that needs the movie's JPEGTables
    Jpeg2,      // DefineBitsJPEG2: a whole JPEG (or PNG/GIF from SWF 8)
    Jpeg3,      // DefineBitsJPEG3: image plus zlib-compressed alpha
    Jpeg4,      // DefineBitsJPEG4: as Jpeg3 plus a deblocking strength
    Lossless,   // DefineBitsLossless: zlib pixel data without alpha
    Lossless2,  // DefineBitsLossless2: zlib pixel data with alpha
};

struct BitmapDefinition {
    std::uint16_t id = 0;
    BitmapKind kind = BitmapKind::Jpeg2;
    std::vector<std::uint8_t> data;   // image bytes, or zlib pixel data for lossless kinds
    std::vector<std::uint8_t> alpha;  // Jpeg3/Jpeg4: zlib-compressed alpha plane, may be empty
    double deblocking = 0.0;          // Jpeg4
    // Lossless kinds: 3 colour-mapped, 4 15-bit RGB, 5 32-bit; the colour table holds
    // colorTableSize entries (format 3).
    std::uint8_t losslessFormat = 0;
    std::uint16_t width = 0, height = 0;
    std::uint16_t colorTableSize = 0;
};

struct Glyph {
    Shape shape;
    std::uint16_t code = 0;  // character code (UCS-2 for wide codes)
    std::int16_t advance = 0;
    Rect bounds;
};

struct KerningPair {
    std::uint16_t left = 0, right = 0;
    std::int16_t adjustment = 0;
};

struct AlignZone {
    float position = 0, range = 0;
};
struct GlyphAlignZones {
    std::vector<AlignZone> zones;
    bool maskX = false, maskY = false;
};

struct FontDefinition {
    std::uint16_t id = 0;
    int version = 1;  // DefineFont 1..4; glyphs of version 3 are at 20 times the resolution
    std::string name;
    std::string copyright;  // DefineFontName
    bool bold = false, italic = false, smallText = false, shiftJis = false, ansi = false,
         wideCodes = false;
    std::uint8_t language = 0;
    std::vector<Glyph> glyphs;
    bool hasLayout = false;
    std::int16_t ascent = 0, descent = 0, leading = 0;
    std::vector<KerningPair> kerning;
    std::uint8_t alignZoneHint = 0;  // DefineFontAlignZones
    std::vector<GlyphAlignZones> alignZones;
    std::vector<std::uint8_t> fontData;  // DefineFont4: CFF data
};

struct GlyphEntry {
    std::uint32_t index = 0;
    std::int32_t advance = 0;
};

struct TextRecord {
    std::optional<std::uint16_t> fontId;
    std::optional<Rgba> color;
    std::optional<std::int16_t> xOffset, yOffset;
    std::optional<std::uint16_t> height;
    std::vector<GlyphEntry> glyphs;
};

struct TextDefinition {
    std::uint16_t id = 0;
    int version = 1;  // DefineText 1..2 (2: colours with alpha)
    Rect bounds;
    Matrix matrix;
    std::vector<TextRecord> records;
};

enum class TextAlign : std::uint8_t { Left = 0, Right = 1, Center = 2, Justify = 3 };

struct EditTextDefinition {
    std::uint16_t id = 0;
    Rect bounds;
    bool wordWrap = false, multiline = false, password = false, readOnly = false, autoSize = false,
         noSelect = false, border = false, wasStatic = false, html = false, useOutlines = false;
    std::optional<std::uint16_t> fontId;
    std::string fontClass;
    std::optional<std::uint16_t> fontHeight;
    std::optional<Rgba> color;
    std::optional<std::uint16_t> maxLength;
    bool hasLayout = false;
    TextAlign align = TextAlign::Left;
    std::uint16_t leftMargin = 0, rightMargin = 0, indent = 0;
    std::int16_t leading = 0;
    std::string variableName;
    std::optional<std::string> initialText;
};

struct ButtonRecord {
    enum States : std::uint8_t { kUp = 1, kOver = 2, kDown = 4, kHitTest = 8 };
    std::uint8_t states = 0;
    std::uint16_t characterId = 0;
    std::uint16_t depth = 0;
    Matrix matrix;
    ColorTransform colorTransform;  // DefineButton2; DefineButtonCxform for DefineButton
    std::vector<Filter> filters;
    BlendMode blendMode = BlendMode::Normal;
};

struct ButtonAction {
    enum Conditions : std::uint16_t {
        kIdleToOverUp = 1 << 0,
        kOverUpToIdle = 1 << 1,
        kOverUpToOverDown = 1 << 2,
        kOverDownToOverUp = 1 << 3,
        kOverDownToOutDown = 1 << 4,
        kOutDownToOverDown = 1 << 5,
        kOutDownToIdle = 1 << 6,
        kIdleToOverDown = 1 << 7,
        kOverDownToIdle = 1 << 8,
    };
    std::uint16_t conditions = 0;
    std::uint8_t keyCode = 0;  // 0: no key condition
    std::vector<std::uint8_t> actions;
};

struct ButtonSound {
    std::uint16_t soundId = 0;  // 0: none
    SoundInfo info;
};

struct ButtonDefinition {
    std::uint16_t id = 0;
    int version = 1;  // DefineButton 1..2
    bool trackAsMenu = false;
    std::vector<ButtonRecord> records;
    std::vector<ButtonAction> actions;
    // DefineButtonSound, by transition: OverUpToIdle, IdleToOverUp, OverUpToOverDown,
    // OverDownToOverUp.
    std::optional<std::array<ButtonSound, 4>> sounds;
};

struct SoundDefinition {
    std::uint16_t id = 0;
    SoundFormat format = SoundFormat::UncompressedNativeEndian;
    std::uint8_t rateCode = 0;  // see soundRateHz
    bool is16Bit = false, stereo = false;
    std::uint32_t sampleCount = 0;
    // As stored; for MP3 it starts with the 16-bit seek-samples count.
    std::vector<std::uint8_t> data;
};

struct VideoStreamDefinition {
    std::uint16_t id = 0;
    std::uint16_t frameCount = 0, width = 0, height = 0;
    std::uint8_t deblocking = 0;
    bool smoothing = false;
    std::uint8_t codec = 0;  // 2 Sorenson H.263, 3 screen video, 4 VP6, 5 VP6 with alpha
};

struct BinaryDataDefinition {
    std::uint16_t id = 0;
    std::vector<std::uint8_t> data;
};

using Definition =
    std::variant<ShapeDefinition, MorphShapeDefinition, SpriteDefinition, BitmapDefinition,
                 FontDefinition, TextDefinition, EditTextDefinition, ButtonDefinition,
                 SoundDefinition, VideoStreamDefinition, BinaryDataDefinition>;

std::uint16_t definitionId(const Definition& d);

}  // namespace swf
