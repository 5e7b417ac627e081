#pragma once

// Builds decoded shapes (swf::Shape) by hand, in pixels times 20, for tests of the drawing
// code that do not need a whole movie.

#include <QColor>
#include <QImage>
#include <QPainter>

#include "swf/format/shape.h"

namespace swf::render::test {

inline constexpr int kTwips = 20;

inline Rgba rgba(int r, int g, int b, int a = 255) {
    return {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a)};
}
inline FillStyle solidFill(Rgba c) {
    FillStyle f;
    f.color = c;
    return f;
}
inline LineStyle line(int widthTwips, Rgba c) {
    LineStyle l;
    l.width = std::uint16_t(widthTwips);
    l.color = c;
    return l;
}

// Coordinates are given in pixels and stored in twips.
class ShapeMaker {
  public:
    ShapeMaker() { shape.styles.emplace_back(); }
    ShapeMaker& fills(std::vector<FillStyle> f) {
        shape.styles.back().fills = std::move(f);
        return *this;
    }
    ShapeMaker& lines(std::vector<LineStyle> l) {
        shape.styles.back().lines = std::move(l);
        return *this;
    }
    // A style change; -1 leaves a style as it is.
    ShapeMaker& style(int fill0, int fill1, int lineStyle = -1) {
        ShapeRecord r;
        if (fill0 >= 0) r.flags |= ShapeRecord::kFill0, r.fill0 = std::uint16_t(fill0);
        if (fill1 >= 0) r.flags |= ShapeRecord::kFill1, r.fill1 = std::uint16_t(fill1);
        if (lineStyle >= 0) r.flags |= ShapeRecord::kLine, r.line = std::uint16_t(lineStyle);
        shape.records.push_back(r);
        return *this;
    }
    ShapeMaker& moveTo(double x, double y) {
        ShapeRecord r;
        r.flags = ShapeRecord::kMoveTo;
        r.x = tw(x), r.y = tw(y);
        shape.records.push_back(r);
        return *this;
    }
    ShapeMaker& lineTo(double x, double y) {
        ShapeRecord r;
        r.type = ShapeRecord::Type::Line;
        r.x = tw(x), r.y = tw(y);
        shape.records.push_back(r);
        return *this;
    }
    ShapeMaker& curveTo(double cx, double cy, double x, double y) {
        ShapeRecord r;
        r.type = ShapeRecord::Type::Curve;
        r.x = tw(cx), r.y = tw(cy), r.anchorX = tw(x), r.anchorY = tw(y);
        shape.records.push_back(r);
        return *this;
    }
    // A rectangle traced clockwise on screen, so its inside is on fill 1's side.
    ShapeMaker& rect(double x0, double y0, double x1, double y1) {
        return moveTo(x0, y0).lineTo(x1, y0).lineTo(x1, y1).lineTo(x0, y1).lineTo(x0, y0);
    }
    // Switches to a new style table.
    ShapeMaker& newStyles(std::vector<FillStyle> f, std::vector<LineStyle> l = {}) {
        shape.styles.push_back({std::move(f), std::move(l)});
        ShapeRecord r;
        r.flags = ShapeRecord::kNewStyles;
        r.styleTable = std::uint16_t(shape.styles.size() - 1);
        shape.records.push_back(r);
        return *this;
    }

    Shape shape;

  private:
    static std::int32_t tw(double px) { return std::int32_t(std::lround(px * kTwips)); }
};

inline QImage blankImage(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Counts pixels whose colour is exactly `c`, inside `area`.
inline int countExactly(const QImage& image, QRgb c, QRect area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += image.pixel(x, y) == c;
    return n;
}

}  // namespace swf::render::test
