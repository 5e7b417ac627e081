/*
 * Draws one picture, using painter opacity when the colour transform only scales alpha and a
 * recoloured image otherwise.
 */
#include "swf/render/image_painter.h"

#include <algorithm>

namespace swf::render {

void paintImage(QPainter& painter, const QImage& image, const QTransform& matrix,
                const ColorTransform& colorTransform, bool smooth) {
    // Replaces the painter's world transform and leaves it set; only the opacity is put back at
    // the end.
    painter.setWorldTransform(matrix);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    const double opacity = painter.opacity();
    if (colorTransform.onlyScalesAlpha()) {
        painter.setOpacity(opacity * std::clamp(colorTransform.multiply[3], 0.0, 1.0));
        painter.drawImage(0, 0, image);
    } else {
        painter.drawImage(0, 0, colorTransform.apply(image));
    }
    painter.setOpacity(opacity);
}

}  // namespace swf::render
