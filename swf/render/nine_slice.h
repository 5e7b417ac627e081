#pragma once

// Nine-slice scaling of a clip's shapes. The grid splits the clip's content into nine parts;
// under the clip's scale the corners keep the size they have in the clip's parent, the edges
// stretch along themselves and the centre takes what is left. The slicing is a warp of the
// clip's own twips, applied to the paths before the clip's matrix: the content's bounds stay
// where they are, what lies inside moves.

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include "swf/render/prepared_shape.h"

namespace swf::render {

class NineSlice {
  public:
    // `bounds` is what the content covers and `grid` its centre, in the clip's twips;
    // `scaleX` and `scaleY` are the clip's own scales (a grid left empty or out of the bounds
    // on an axis leaves that axis unwarped).
    NineSlice(const QRectF& bounds, const QRectF& grid, double scaleX, double scaleY);

    QPointF map(const QPointF& p) const { return {x_.map(p.x()), y_.map(p.y())}; }
    QPainterPath map(const QPainterPath& path) const;
    // A copy of `shape` warped, its paths first taken through `placed` (a child's matrix in
    // the clip).
    PreparedShape map(const PreparedShape& shape, const QTransform& placed) const;

  private:
    struct Axis {
        double lo = 0, g0 = 0, g1 = 0, hi = 0;  // the content's edges and the grid's
        double a = 0, b = 0;                    // where the grid's edges go
        bool warps = false;
        void set(double lo, double g0, double g1, double hi, double scale);
        double map(double v) const;
    };
    Axis x_, y_;
};

}  // namespace swf::render
