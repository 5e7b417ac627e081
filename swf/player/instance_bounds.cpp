#include "swf/player/instance_bounds.h"

#include <algorithm>

#include "swf/player/display_list.h"
#include "swf/player/drawing.h"
#include "swf/player/text_field.h"

namespace swf {

namespace {

InstanceBox fromRect(const Rect& r) {
    return InstanceBox{static_cast<double>(r.xMin), static_cast<double>(r.yMin),
                       static_cast<double>(r.xMax), static_cast<double>(r.yMax)};
}

void unite(std::optional<InstanceBox>& into, const InstanceBox& b) {
    if (!into) {
        into = b;
        return;
    }
    into->xMin = std::min(into->xMin, b.xMin);
    into->yMin = std::min(into->yMin, b.yMin);
    into->xMax = std::max(into->xMax, b.xMax);
    into->yMax = std::max(into->yMax, b.yMax);
}

std::optional<InstanceBox> boundsOf(const DisplayObject& o, Extent extent, int depth) {
    if (depth > 64) return {};
    const bool edges = extent == Extent::Edges;
    if (const auto* shape = o.as<ShapeDefinition>())
        return fromRect(edges ? shape->edgeBounds : shape->bounds);
    if (const auto* morph = o.as<MorphShapeDefinition>()) {
        const double t = o.ratio / 65535.0;
        const InstanceBox a = fromRect(edges ? morph->startEdgeBounds : morph->startBounds);
        const InstanceBox b = fromRect(edges ? morph->endEdgeBounds : morph->endBounds);
        return InstanceBox{a.xMin + (b.xMin - a.xMin) * t, a.yMin + (b.yMin - a.yMin) * t,
                           a.xMax + (b.xMax - a.xMax) * t, a.yMax + (b.yMax - a.yMax) * t};
    }
    if (const auto* text = o.as<TextDefinition>()) return fromRect(text->bounds);
    if (const auto* edit = o.as<EditTextDefinition>())
        return fromRect(o.textField() ? o.textField()->bounds() : edit->bounds);
    if (const auto* bitmap = o.as<BitmapDefinition>())
        return InstanceBox{0, 0, bitmap->width * 20.0, bitmap->height * 20.0};
    if (const auto* video = o.as<VideoStreamDefinition>())
        return InstanceBox{0, 0, video->width * 20.0, video->height * 20.0};
    // scrollRect: what shows is the rectangle, at the clip's origin.
    if (const std::optional<Rect>& scroll = o.scrollRect())
        return InstanceBox{0, 0, double(scroll->width()), double(scroll->height())};
    std::optional<InstanceBox> all;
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

std::optional<InstanceBox> instanceBounds(const DisplayObject& instance, Extent extent) {
    return boundsOf(instance, extent, 0);
}

InstanceBox transformed(const InstanceBox& b, const Matrix& m) {
    const double xs[2] = {b.xMin, b.xMax};
    const double ys[2] = {b.yMin, b.yMax};
    std::optional<InstanceBox> out;
    for (double x : xs) {
        for (double y : ys) {
            const double tx = m.scaleX * x + m.rotateSkew1 * y + m.translateX;
            const double ty = m.rotateSkew0 * x + m.scaleY * y + m.translateY;
            unite(out, InstanceBox{tx, ty, tx, ty});
        }
    }
    return *out;
}

}  // namespace swf
