#include "swf/script/clip_bounds.h"

#include <algorithm>
#include <cmath>

#include "swf/player/movie_clip.h"
#include "swf/player/text_field.h"

namespace swf::script {

namespace {

Box fromRect(const Rect& r) {
    return Box{static_cast<double>(r.xMin), static_cast<double>(r.yMin),
               static_cast<double>(r.xMax), static_cast<double>(r.yMax)};
}

void unite(std::optional<Box>& into, const Box& b) {
    if (!into) {
        into = b;
        return;
    }
    into->xMin = std::min(into->xMin, b.xMin);
    into->yMin = std::min(into->yMin, b.yMin);
    into->xMax = std::max(into->xMax, b.xMax);
    into->yMax = std::max(into->yMax, b.yMax);
}

std::optional<Box> boundsOf(const DisplayObject& o, Extent extent, int depth) {
    if (depth > 64) return {};
    const bool edges = extent == Extent::Edges;
    if (const auto* shape = o.as<ShapeDefinition>())
        return fromRect(edges ? shape->edgeBounds : shape->bounds);
    if (const auto* morph = o.as<MorphShapeDefinition>()) {
        const double t = o.ratio / 65535.0;
        const Box a = fromRect(edges ? morph->startEdgeBounds : morph->startBounds);
        const Box b = fromRect(edges ? morph->endEdgeBounds : morph->endBounds);
        return Box{a.xMin + (b.xMin - a.xMin) * t, a.yMin + (b.yMin - a.yMin) * t,
                   a.xMax + (b.xMax - a.xMax) * t, a.yMax + (b.yMax - a.yMax) * t};
    }
    if (const auto* text = o.as<TextDefinition>()) return fromRect(text->bounds);
    if (const auto* edit = o.as<EditTextDefinition>())
        return fromRect(o.textField() ? o.textField()->bounds() : edit->bounds);
    if (const auto* bitmap = o.as<BitmapDefinition>()) {
        return Box{0, 0, bitmap->width * 20.0, bitmap->height * 20.0};
    }
    if (const auto* video = o.as<VideoStreamDefinition>())
        return Box{0, 0, video->width * 20.0, video->height * 20.0};
    // scrollRect: what shows is the rectangle, at the clip's origin.
    if (const std::optional<Rect>& scroll = o.scrollRect())
        return Box{0, 0, double(scroll->width()), double(scroll->height())};
    std::optional<Box> all;
    if (const Drawing* drawing = o.drawing(); drawing && !drawing->empty())
        all = fromRect(edges ? drawing->edgeBounds() : drawing->bounds());
    if (const DisplayList* children = o.children()) {
        for (const DisplayObject& child : *children) {
            if (auto b = boundsOf(child, extent, depth + 1))
                unite(all, transformed(*b, child.matrix));
        }
    }
    return all;
}

}  // namespace

Box transformed(const Box& b, const Matrix& m) {
    const double xs[2] = {b.xMin, b.xMax};
    const double ys[2] = {b.yMin, b.yMax};
    std::optional<Box> out;
    for (double x : xs) {
        for (double y : ys) {
            const double tx = m.scaleX * x + m.rotateSkew1 * y + m.translateX;
            const double ty = m.rotateSkew0 * x + m.scaleY * y + m.translateY;
            unite(out, Box{tx, ty, tx, ty});
        }
    }
    return *out;
}

std::optional<Box> ownBounds(const DisplayObject& instance, Extent extent) {
    return boundsOf(instance, extent, 0);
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
