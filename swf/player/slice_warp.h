#pragma once

// Nine-slice scaling as a warp of a clip's own twips. The grid splits the clip's content into
// nine parts; under the clip's scale the corners keep the size they have in the clip's parent,
// the edges stretch along themselves and the centre takes what is left. The warp applies to
// the clip's own drawing and to the shapes placed directly in it, before the clip's matrix:
// the content's bounds stay where they are, what lies inside moves. Child clips and text
// scale plainly. The renderer draws through this warp and hit tests follow it, so a point
// hits what is drawn there.

#include <optional>

#include "swf/format/geometry.h"
#include "swf/player/drawn_extent.h"

namespace swf {

class DisplayObject;

class SliceWarp {
  public:
    // `bounds` is what the content covers and `grid` its centre, in the clip's twips;
    // `scaleX` and `scaleY` are the clip's own scales (a grid left empty or out of the bounds
    // on an axis leaves that axis unwarped).
    SliceWarp(const Box& bounds, const Rect& grid, double scaleX, double scaleY);
    // The warp of a clip with a grid, from its content's bounds and its scales; none for a
    // clip without one.
    static std::optional<SliceWarp> of(const DisplayObject& clip);

    double mapX(double x) const { return x_.map(x); }
    double mapY(double y) const { return y_.map(y); }
    // The clip's scales (never negative): the warped twips times these are its parent's, up
    // to the clip's rotation.
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }

  private:
    struct Axis {
        double lo = 0, g0 = 0, g1 = 0, hi = 0;  // the content's edges and the grid's
        double a = 0, b = 0;                    // where the grid's edges go
        bool warps = false;
        void set(double lo, double g0, double g1, double hi, double scale);
        double map(double v) const;
    };
    Axis x_, y_;
    double scaleX_ = 1, scaleY_ = 1;
};

}  // namespace swf
