#pragma once

// What a script draws into a clip with the drawing methods (beginFill, lineTo...), kept as a
// shape of the format's own kind so the renderer draws it as it draws any shape: each
// beginFill starts a new style table holding that fill and the line in use, so every fill is
// drawn over what was drawn before it and under the lines drawn during it. A fill's contours
// are closed by an unstroked edge back to where they started (at moveTo, endFill or the next
// beginFill). Coordinates are twips in the clip's own space.
//
// Bounded: one drawing keeps at most kMaxRecords records and every drawing of a player shares
// a budget; what is past either is dropped and counted, never stored.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "swf/format/shape.h"
#include "swf/player/bitmap_surface.h"

namespace swf {

// The records every drawing of one player may hold together.
struct DrawingBudget {
    std::size_t used = 0;
    std::size_t limit = std::size_t{1} << 22;
};

class Drawing {
  public:
    static constexpr std::size_t kMaxRecords = std::size_t{1} << 20;
    // Style tables (one per fill) and line styles in one table.
    static constexpr std::size_t kMaxStyles = 65535;

    explicit Drawing(DrawingBudget& budget);
    ~Drawing();
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    // Everything drawn goes; no fill, no line, the pen at the origin.
    void clear();
    // Ends any fill, then starts one at the pen.
    void beginFill(const FillStyle& fill);
    void endFill();
    // beginBitmapFill: `fill` is a bitmap fill whose id becomes the bitmap's index among
    // bitmaps(); past kMaxBitmaps different bitmaps, no fill.
    void beginBitmapFill(FillStyle fill, std::shared_ptr<const BitmapSurface> bitmap);
    static constexpr std::size_t kMaxBitmaps = 256;
    // The bitmaps the fills name by index, shown live.
    const std::vector<std::shared_ptr<const BitmapSurface>>& bitmaps() const { return bitmaps_; }
    // Grows with every change to those bitmaps' pixels.
    std::uint64_t bitmapRevisions() const;
    // The line for the edges that follow; none draws them unstroked.
    void setLine(const std::optional<LineStyle>& line);
    // A fill for the strokes of the line in use (lineGradientStyle); nothing without a line.
    void setLineFill(const FillStyle& fill);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double controlX, double controlY, double anchorX, double anchorY);

    const Shape& shape() const { return shape_; }
    bool empty() const { return !hasBounds_; }
    // The extent of every edge, strokes with half their width; meaningless when empty().
    Rect bounds() const;
    // The same without the strokes' width.
    Rect edgeBounds() const;
    // Grows with every change.
    std::uint64_t revision() const { return revision_; }
    // Records left out for the limits since the last clear().
    std::size_t droppedRecords() const { return dropped_; }
    // The pen, in twips.
    std::int32_t penX() const { return penX_; }
    std::int32_t penY() const { return penY_; }

  private:
    bool push(const ShapeRecord& record);
    void closeContour();
    void styleChange(std::uint8_t flags, std::uint16_t fill, std::uint16_t line);
    // The line in use as a style of the current table, by its 1-based index; 0 without one.
    std::uint16_t addLineToTable();
    bool newTable();
    // A box the edges reach, widened by half the line in use for the bounds with strokes.
    void includeBox(double x0, double y0, double x1, double y1);
    StyleTable& table() { return shape_.styles[table_]; }

    DrawingBudget& budget_;
    Shape shape_;
    std::size_t table_ = 0;
    bool tableUsed_ = false;  // the current table has edges drawn with it
    bool filling_ = false;
    std::optional<LineStyle> line_;
    std::uint16_t lineIndex_ = 0;  // in the current table; 0 is none
    std::int32_t penX_ = 0, penY_ = 0, startX_ = 0, startY_ = 0;
    bool contourHasEdges_ = false;
    bool hasBounds_ = false;
    struct Box {
        double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        void include(double x, double y);
        Rect rect() const;
    };
    Box withStrokes_, edges_;
    std::uint64_t revision_ = 0;
    std::size_t dropped_ = 0;
    std::vector<std::shared_ptr<const BitmapSurface>> bitmaps_;
};

}  // namespace swf
