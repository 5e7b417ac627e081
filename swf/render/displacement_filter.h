#pragma once

// The displacement map filter: each pixel of the layer takes the pixel found where two
// channels of the map send it,
//   out(x, y) = in(x + (cx(x, y) - 128) * scaleX / 256, y + (cy(x, y) - 128) * scaleY / 256)
// with cx and cy the chosen channels of the map at (x - mapX, y - mapY), measured from the
// object's upper left. Where the map does not reach a pixel stays; where the pixel sent to lies
// off the layer, the mode decides (wrap around, clamp to the edge, keep the pixel, or the
// filter's colour).

#include <QImage>
#include <QPointF>
#include <memory>

#include "swf/format/filters.h"

namespace swf::render {

struct DisplacementParams {
    std::shared_ptr<const DisplacementMapFilter::Map> map;
    double mapX = 0, mapY = 0;  // map pixels
    unsigned componentX = 0, componentY = 0;
    double scaleX = 0, scaleY = 0;
    DisplacementMapFilter::Mode mode = DisplacementMapFilter::Mode::Wrap;
    QRgb color = 0;  // premultiplied
    // Where the object's upper left lies in the layer, and layer pixels a map pixel.
    QPointF origin;
    double scale = 1;
};

QImage applyDisplacement(const QImage& layer, const DisplacementParams& f);

}  // namespace swf::render
