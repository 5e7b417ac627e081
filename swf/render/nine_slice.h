#pragma once

// Nine-slice scaling of a clip's shapes as the renderer draws them: paths and bounds taken
// through the clip's warp (swf/player/slice_warp.h).

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include "swf/player/slice_warp.h"
#include "swf/render/prepared_shape.h"

namespace swf::render {

class NineSlice {
  public:
    explicit NineSlice(const SliceWarp& warp) : warp_(warp) {}

    QPointF map(const QPointF& p) const { return {warp_.mapX(p.x()), warp_.mapY(p.y())}; }
    QPainterPath map(const QPainterPath& path) const;
    // A copy of `shape` warped, its paths first taken through `placed` (a child's matrix in
    // the clip).
    PreparedShape map(const PreparedShape& shape, const QTransform& placed) const;
    const SliceWarp& warp() const { return warp_; }

  private:
    SliceWarp warp_;
};

}  // namespace swf::render
