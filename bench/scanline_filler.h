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
    struct Edge {
        double x0, y0, x1, y1;
    };
    struct Box {
        int x, y, w, h;
    };
    std::optional<Box> flatten(const QPainterPath& path, const QTransform& toDevice);
    void accumulate(const Box& box);
    void addLine(double x0, double y0, double x1, double y1, const Box& box);
    void addRowPiece(int row, double xTop, double xBottom, double d, int w);
    // The row's coverage (0 to 1) into coverage_ from its first touched pixel on, clearing the
    // cells as they are read; returns the box's first and one past its last such pixel.
    std::pair<int, int> rowCoverage(int row, const Box& box, Qt::FillRule rule);
    // Paints pixels [x0, x1) of row y, `cover` holding their coverage.
    void paintRow(int y, int x0, int x1, const float* cover, const ScanlinePaint& paint);

    QImage& target_;
    std::vector<Edge> edges_;
    std::vector<float> cells_;             // (w + 2) per row of the box, kept zero between fills
    std::vector<int> rowFirst_, rowLast_;  // cells touched per row of the box
    std::vector<float> coverage_;
    std::vector<std::uint32_t> colors_;
};

}  // namespace bench
