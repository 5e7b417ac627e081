#pragma once

// Shapes as the format describes them: style tables plus a compact list of records. Records
// carry absolute coordinates in twips (the reader adds up the file's deltas), so a consumer can
// draw them without tracking a pen.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "swf/format/geometry.h"

namespace swf {

enum class FillType : std::uint8_t {
    Solid = 0x00,
    LinearGradient = 0x10,
    RadialGradient = 0x12,
    FocalGradient = 0x13,
    RepeatingBitmap = 0x40,
    ClippedBitmap = 0x41,
    NonSmoothedRepeatingBitmap = 0x42,
    NonSmoothedClippedBitmap = 0x43,
};

enum class SpreadMode : std::uint8_t { Pad = 0, Reflect = 1, Repeat = 2 };
enum class InterpolationMode : std::uint8_t { Normal = 0, Linear = 1 };

struct GradientStop {
    std::uint8_t ratio = 0;  // 0..255 along the gradient
    Rgba color;
    bool operator==(const GradientStop&) const = default;
};

struct Gradient {
    SpreadMode spread = SpreadMode::Pad;
    InterpolationMode interpolation = InterpolationMode::Normal;
    std::vector<GradientStop> stops;
    double focalPoint = 0.0;  // -1..1, FocalGradient only
    bool operator==(const Gradient&) const = default;
};

bool isGradient(FillType t);
bool isBitmap(FillType t);

struct FillStyle {
    FillType type = FillType::Solid;
    Rgba color;         // Solid
    Matrix matrix;      // gradients and bitmaps
    Gradient gradient;  // gradients
    std::uint16_t bitmapId = 0;
    bool operator==(const FillStyle&) const = default;
};

enum class CapStyle : std::uint8_t { Round = 0, None = 1, Square = 2 };
enum class JoinStyle : std::uint8_t { Round = 0, Bevel = 1, Miter = 2 };

struct LineStyle {
    std::uint16_t width = 0;  // twips
    Rgba color;
    // The rest comes from the second line-style kind (DefineShape4); defaults match the first.
    CapStyle startCap = CapStyle::Round;
    CapStyle endCap = CapStyle::Round;
    JoinStyle join = JoinStyle::Round;
    bool noHScale = false, noVScale = false, pixelHinting = false, noClose = false;
    double miterLimit = 3.0;
    std::optional<FillStyle> fill;  // a fill-styled stroke, instead of color
    bool operator==(const LineStyle&) const = default;
};

struct StyleTable {
    std::vector<FillStyle> fills;
    std::vector<LineStyle> lines;
};

struct ShapeRecord {
    enum class Type : std::uint8_t { StyleChange, Line, Curve };
    enum Flags : std::uint8_t {
        kMoveTo = 1,
        kFill0 = 2,
        kFill1 = 4,
        kLine = 8,
        kNewStyles = 16,
    };
    Type type = Type::StyleChange;
    std::uint8_t flags = 0;  // StyleChange: which of the fields below are set
    // StyleChange: 1-based indices into the current style table, 0 = none.
    std::uint16_t fill0 = 0, fill1 = 0, line = 0;
    // StyleChange with kNewStyles: index into Shape::styles that becomes current.
    std::uint16_t styleTable = 0;
    // StyleChange: move-to point. Line: end point. Curve: control point.
    std::int32_t x = 0, y = 0;
    // Curve: anchor (end) point.
    std::int32_t anchorX = 0, anchorY = 0;
};

// A shape (or glyph, or either end of a morph) of more records is refused and its tag dropped:
// tens of megabytes of records that no drawing could afford.
constexpr std::size_t kMaxShapeRecords = std::size_t{1} << 20;

struct Shape {
    // styles[0] is the shape's own table; new-style records switch to later entries.
    std::vector<StyleTable> styles;
    std::vector<ShapeRecord> records;
};

// One entry of a morph shape's style tables: the style at ratio 0 and at ratio 65535.
struct MorphFillStyle {
    FillStyle start, end;
};
struct MorphLineStyle {
    LineStyle start, end;
};

}  // namespace swf
