#pragma once

// What every drawing call needs besides the painter: the quality, the colour transform in
// effect, and the scale of the stage on the device (for strokes that ignore their object's
// scaling).

#include <QPainter>
#include <QTransform>

#include "swf/format/geometry.h"
#include "swf/render/color_transform.h"

namespace swf::render {

enum class Quality {
    Low,     // no anti-aliasing, no bitmap smoothing
    Medium,  // anti-aliased shapes, unsmoothed bitmaps
    High,    // anti-aliased shapes, smoothed bitmaps
    Best,
};

struct PaintContext {
    Quality quality = Quality::High;
    ColorTransform colorTransform;
    double stageScale = 1.0 / 20;  // device pixels per stage twip
    // Shapes in a nine-sliced clip: device pixels per twip of a stroke's width, which does not
    // grow or shrink with the clip's scale; 0 elsewhere (widths follow the painter's transform).
    double lineScale = 0;
};

inline bool antialiased(Quality q) {
    return q != Quality::Low;
}
inline bool smoothsBitmaps(Quality q) {
    return q == Quality::High || q == Quality::Best;
}

inline QTransform toQTransform(const Matrix& m) {
    return QTransform(m.scaleX, m.rotateSkew0, m.rotateSkew1, m.scaleY, m.translateX, m.translateY);
}

inline ColorTransform toColorTransform(const swf::ColorTransform& c) {
    return ColorTransform::fromFixed({c.redMult, c.greenMult, c.blueMult, c.alphaMult},
                                     {c.redAdd, c.greenAdd, c.blueAdd, c.alphaAdd});
}

inline QColor toQColor(const Rgba& c) {
    return QColor(c.r, c.g, c.b, c.a);
}

}  // namespace swf::render
