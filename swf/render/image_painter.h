#pragma once

// Draws a decoded picture (a bitmap or a video frame) with the colour transform in effect.

#include <QImage>
#include <QPainter>
#include <QTransform>

#include "swf/render/color_transform.h"

namespace swf::render {

// `matrix` maps the image's pixels to device pixels.
void paintImage(QPainter& painter, const QImage& image, const QTransform& matrix,
                const ColorTransform& colorTransform, bool smooth);

}  // namespace swf::render
