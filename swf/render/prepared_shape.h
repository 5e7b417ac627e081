#pragma once

// A shape made ready to draw: its paths, and the brushes of its fill and line styles built
// once. Drawing it with a colour transform only rebuilds what the transform changes.

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdint>
#include <vector>

#include "swf/format/shape.h"
#include "swf/render/paint_context.h"

namespace swf::render {

// Where shapes find the decoded bitmaps their fills name.
class BitmapSource {
  public:
    virtual ~BitmapSource() = default;
    // Null when the id names no bitmap (or one that cannot be decoded).
    virtual const QImage* bitmap(std::uint16_t id) = 0;
};

struct PreparedFill {
    FillStyle style;
    QBrush brush;  // without colour transform; texture brushes carry the bitmap
    bool smooth = false;
    bool missing = false;  // a bitmap fill whose bitmap is not there: drawn as nothing
    // The brush under the last non-trivial colour transform, kept for the next frame.
    mutable ColorTransform tintedFor;
    mutable QBrush tinted;
    mutable bool hasTinted = false;
};

struct PreparedItem {
    bool stroke = false;
    QPainterPath path;   // twips
    PreparedFill fill;   // fills, and lines drawn with a fill style
    LineStyle line;      // strokes only
    QPen pen;            // strokes: the pen at scales where the width shows as it is
    QPainterPath seams;  // fills: edges shared with a later fill (see StyledPath)
    // Strokes of shapes kept across pictures: the area the pen covers, in twips, made on the
    // first draw that needs it (see paintShape).
    mutable QPainterPath strokeArea;
    mutable bool hasStrokeArea = false;
};

struct PreparedShape {
    std::vector<PreparedItem> items;  // in drawing order
    QRectF bounds;                    // twips, lines without width
    int missingBitmaps = 0;
    bool tooComplex = false;        // over kMaxShapeEdges (shape_geometry.h): nothing to draw
    std::int64_t pathElements = 0;  // of every path, seams included
    std::int64_t pixelCost = 1;     // what a device pixel of it costs (see draw_budget.h)
    double lineReach = 0;           // twips the widest stroke reaches past the paths
    // Kept and drawn again in later pictures, so worth keeping the strokes' areas for; false
    // for a shape made for one picture (a nine-slice warp).
    bool keepsStrokeAreas = true;
};

// `area` (twips) is what the fill covers: a clipped bitmap's edge pixels are made to reach it.
PreparedFill prepareFill(const FillStyle& style, BitmapSource* bitmaps, const QRectF& area = {});
PreparedShape prepareShape(const Shape& shape, bool windingFill, BitmapSource* bitmaps);

// The brush of a fill under a colour transform; `opacity` receives what the painter's opacity
// must be multiplied by (bitmaps whose transform only scales alpha keep their pixels).
QBrush brushFor(const PreparedFill& fill, const ColorTransform& cx, double* opacity);

// The pixels of bitmaps that drawing the shape under `cx` must tint first (the last tint is
// kept, so a transform repeated from the last draw costs nothing).
std::int64_t pixelsToTint(const PreparedShape& shape, const ColorTransform& cx);

// Draws with the painter's current transform mapping the shape's twips to the device.
void paintShape(QPainter& painter, const PreparedShape& shape, const PaintContext& context);

}  // namespace swf::render
