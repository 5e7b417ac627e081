#include "swf/script/clip_bounds.h"

#include <algorithm>
#include <cmath>

#include "swf/player/movie_clip.h"
#include "swf/player/text_field.h"

namespace swf::script {

std::optional<Box> ownBounds(const DisplayObject& instance, Extent extent) {
    return instanceBounds(instance, extent);
}

std::optional<Box> boundsInParent(const DisplayObject& instance) {
    auto b = ownBounds(instance);
    if (!b) return {};
    return transformed(*b, instance.matrix);
}

Matrix concat(const Matrix& outer, const Matrix& inner) {
    Matrix r;
    r.scaleX = outer.scaleX * inner.scaleX + outer.rotateSkew1 * inner.rotateSkew0;
    r.rotateSkew1 = outer.scaleX * inner.rotateSkew1 + outer.rotateSkew1 * inner.scaleY;
    r.rotateSkew0 = outer.rotateSkew0 * inner.scaleX + outer.scaleY * inner.rotateSkew0;
    r.scaleY = outer.rotateSkew0 * inner.rotateSkew1 + outer.scaleY * inner.scaleY;
    const double tx =
        outer.scaleX * inner.translateX + outer.rotateSkew1 * inner.translateY + outer.translateX;
    const double ty =
        outer.rotateSkew0 * inner.translateX + outer.scaleY * inner.translateY + outer.translateY;
    r.translateX = static_cast<std::int32_t>(std::clamp(std::round(tx), -2e9, 2e9));
    r.translateY = static_cast<std::int32_t>(std::clamp(std::round(ty), -2e9, 2e9));
    return r;
}

Matrix scrollShift(const DisplayObject& instance) {
    Matrix m;
    if (const std::optional<Rect>& scroll = instance.scrollRect()) {
        m.translateX = -scroll->xMin;
        m.translateY = -scroll->yMin;
    }
    return m;
}

Matrix toStage(const DisplayObject& instance) {
    Matrix m = instance.matrix;
    int guard = 0;
    for (const DisplayObject* p = instance.parent(); p && guard < 64; p = p->parent(), ++guard) {
        m = concat(p->matrix, concat(scrollShift(*p), m));
    }
    return m;
}

Matrix contentToStage(const DisplayObject& instance) {
    return concat(toStage(instance), scrollShift(instance));
}

Matrix inverted(const Matrix& m) {
    const double det = m.scaleX * m.scaleY - m.rotateSkew1 * m.rotateSkew0;
    if (det == 0 || !std::isfinite(det)) return Matrix{};
    Matrix r;
    r.scaleX = m.scaleY / det;
    r.rotateSkew1 = -m.rotateSkew1 / det;
    r.rotateSkew0 = -m.rotateSkew0 / det;
    r.scaleY = m.scaleX / det;
    const double tx = -(r.scaleX * m.translateX + r.rotateSkew1 * m.translateY);
    const double ty = -(r.rotateSkew0 * m.translateX + r.scaleY * m.translateY);
    r.translateX = static_cast<std::int32_t>(std::clamp(std::round(tx), -2e9, 2e9));
    r.translateY = static_cast<std::int32_t>(std::clamp(std::round(ty), -2e9, 2e9));
    return r;
}

}  // namespace swf::script
