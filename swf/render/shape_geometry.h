#pragma once

// Shape records turned into painter paths, once per shape. Fills become closed regions, one
// per fill style: each edge borders the style on its left (fill 0) and on its right (fill 1),
// so it is collected for both, reversed for the left one, and the pieces of each style are
// chained end to start into closed contours. Lines become open paths, one per line style.
//
// A shape that switches to new style tables part-way is drawn in groups: the fills and then
// the lines of the first table, then those of the next, and so on.

#include <QPainterPath>
#include <cstdint>
#include <vector>

#include "swf/format/shape.h"

namespace swf::render {

struct StyledPath {
    std::uint16_t style = 0;  // index into the group's table, from 0
    QPainterPath path;        // twips
    // Fills only: the edges this fill shares with a fill drawn after it. Anti-aliased edges
    // drawn one fill at a time let the background show through where two fills meet; drawing
    // the first fill a little way under the second along these edges closes the crack.
    QPainterPath seams;
};

struct StyleGroup {
    std::size_t table = 0;  // index into Shape::styles
    std::vector<StyledPath> fills;
    std::vector<StyledPath> lines;
};

struct ShapeGeometry {
    std::vector<StyleGroup> groups;
    QRectF bounds;  // of every path, lines without their width
    // More edges than kMaxShapeEdges: nothing was built.
    bool tooComplex = false;
};

// Shapes with more edges than this are not drawn: building and rasterizing them would cost
// seconds and hundreds of megabytes.
constexpr std::size_t kMaxShapeEdges = std::size_t{1} << 18;

ShapeGeometry buildShapeGeometry(const Shape& shape, bool windingFill = false);

}  // namespace swf::render
