#pragma once

// A scanline filler of our own with exact area coverage, built to measure against QPainter and
// Cairo on the drawing benchmarks' prebuilt paths (the renderer does not use it).
//
// Each outline is flattened to lines in device pixels (curves within 0.1 px). Every line adds,
// to each cell of each pixel row it crosses, the signed share of that cell lying to its right;
// a running sum along the row then gives each pixel's winding-weighted area, which the fill
// rule turns into coverage: non-zero takes its size (capped at one), even-odd folds it into
// [0, 1] with period two. The covered pixels are painted source-over into an ARGB32
// premultiplied image with a solid colour or a linear or radial gradient looked up in a
// 256-entry table through the gradient's inverse matrix.

#include <QBrush>
#include <QImage>
#include <QPainterPath>
#include <QTransform>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace bench {

// What a fill paints, made once from a Qt brush and the item's transform.
struct ScanlinePaint {
    enum class Kind { Solid, Linear, Radial };
    enum class Spread { Pad, Reflect, Repeat };
    Kind kind = Kind::Solid;
    Spread spread = Spread::Pad;
    std::uint32_t color = 0;                 // premultiplied ARGB, for Solid
    std::array<std::uint32_t, 256> table{};  // premultiplied ARGB, for gradients
    // Device pixels to the gradient's unit space: a linear ramp's position is x there, a
    // radial one's the distance from the origin.
    QTransform toGradient;

    // nullopt for brushes the filler does not paint (textures, conical or focal gradients).
    static std::optional<ScanlinePaint> fromBrush(const QBrush& brush, const QTransform& toDevice);
};

class ScanlineFiller {
  public:
    explicit ScanlineFiller(QImage& target);  // ARGB32 premultiplied

    // Fills the path, mapped to device pixels by `toDevice`; open subpaths count as closed.
    void fill(const QPainterPath& path, const QTransform& toDevice, Qt::FillRule rule,
              const ScanlinePaint& paint);

    // Each pixel's coverage (0 to 1), row by row over the target's size, without painting.
    std::vector<float> coverage(const QPainterPath& path, const QTransform& toDevice,
                                Qt::FillRule rule);

  private:
    // A line of the outline in box coordinates, top to bottom, inside the box's columns.
    struct Edge {
        double x0, y0, x1, y1, dxdy;
        float winding;  // +1 drawn downwards, -1 upwards
        int firstRow, endRow;
    };
    struct Box {
        int x, y, w, h;
    };
    struct Line {
        double x0, y0, x1, y1;
    };
    // Flattens the mapped path into lines_ and bounds it by the image.
    std::optional<Box> flatten(const QPainterPath& path, const QTransform& toDevice);
    // lines_ as edges_ in box coordinates, sorted by first row.
    void buildEdges(const Box& box);
    void addEdge(double x0, double y0, double x1, double y1, const Box& box);
    // Cells [first, last] of a row that a line's piece touched.
    struct Touched {
        int first, last;
    };
    // Calls `span(row, x, n, cover, constant)` for the runs of covered pixels of each row of
    // the box, x from the box's left: where lines cross, `cover` points at their n coverages
    // (0 to 1); between them, `cover` is null and all n pixels are covered `constant`.
    template <typename SpanFn>
    void sweep(const Box& box, Qt::FillRule rule, SpanFn&& span);
    void addRowPiece(const Edge& e, int row, float* cells);

    QImage& target_;
    std::vector<Line> lines_;
    std::vector<Edge> edges_;
    std::vector<const Edge*> active_;
    std::vector<Touched> touched_;
    std::vector<float> cells_;  // one row, w + 2 long, kept zero between rows
    std::vector<float> coverage_;
    std::vector<std::uint32_t> colors_;
};

}  // namespace bench
