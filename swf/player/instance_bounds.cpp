/*
 * Measures how much room an instance takes in twips, in two separate walks over the display tree.
 * instanceBounds() starts boundsOf(), which answers with an optional box and can leave stroke
 * widths out; drawnBounds() starts boundsAt(), which answers with a Box and can ask the caller for
 * a bitmap's decoded size. Both pick a case by the character's definition, and only what is left
 * over, such as clips and buttons, is measured by scroll rectangle, drawing and children. Each
 * child is measured in its own coordinates and then mapped through its matrix, so the result
 * leaves out the matrix of the instance asked about.
 */
#include "swf/player/instance_bounds.h"

#include <algorithm>
#include <variant>

#include "swf/player/bitmap_surface.h"
#include "swf/player/display_list.h"
#include "swf/player/drawing.h"
#include "swf/player/text_field.h"

namespace swf {

namespace {

constexpr int kMaxBoundsNesting = 64;

Box boxOf(double x0, double y0, double x1, double y1) {
    Box b;
    b.add(x0, y0);
    b.add(x1, y1);
    return b;
}

Box boundsAt(const DisplayObject& o, const BitmapPixels& bitmapPixels, int nesting) {
    const Definition* d = o.definition;
    if (!d || nesting > kMaxBoundsNesting) return {};
    if (const auto* s = std::get_if<ShapeDefinition>(d)) return Box::of(s->bounds);
    if (const auto* m = std::get_if<MorphShapeDefinition>(d)) {
        // The ratio is not looked at: the union covers the start and end shapes at once, so the
        // box stays the same while the morph runs.
        Box b = Box::of(m->startBounds);
        b.unite(Box::of(m->endBounds));
        return b;
    }
    if (const auto* t = std::get_if<TextDefinition>(d)) return Box::of(t->bounds).mapped(t->matrix);
    if (const auto* e = std::get_if<EditTextDefinition>(d))
        return Box::of(o.textField() ? o.textField()->bounds() : e->bounds);
    // This must come before the BitmapDefinition test, because MovieClip::attachBitmap() gives its
    // instance such a definition too and the surface's own size is to win. Twenty twips make a
    // pixel, so 100 pixels give 2000.
    if (const BitmapSurface* attached = o.attachedBitmap())
        return boxOf(0, 0, std::max(0, attached->width()) * 20.0,
                     std::max(0, attached->height()) * 20.0);
    if (const auto* b = std::get_if<BitmapDefinition>(d)) {
        const auto [w, h] =
            bitmapPixels ? bitmapPixels(*b) : std::pair<int, int>{b->width, b->height};
        return w > 0 && h > 0 ? boxOf(0, 0, w * 20.0, h * 20.0) : Box{};
    }
    if (const auto* v = std::get_if<VideoStreamDefinition>(d))
        return boxOf(0, 0, v->width * 20.0, v->height * 20.0);
    if (const std::optional<Rect>& scroll = o.scrollRect())
        return boxOf(0, 0, scroll->width(), scroll->height());
    Box out;
    if (const Drawing* drawing = o.drawing(); drawing && !drawing->empty())
        out = Box::of(drawing->bounds());
    if (const DisplayList* children = o.children())
        for (const DisplayObject& c : *children)
            out.unite(boundsAt(c, bitmapPixels, nesting + 1).mapped(c.matrix));
    return out;
}

InstanceBox fromRect(const Rect& r) {
    return InstanceBox{static_cast<double>(r.xMin), static_cast<double>(r.yMin),
                       static_cast<double>(r.xMax), static_cast<double>(r.yMax)};
}

// The first box is taken whole rather than merged with a zero box, which would stretch the result
// to the origin.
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
        // ratio runs from 0 at the start shape to 65535 at the end shape: 13107 gives t = 0.2, so
        // an xMin going from 100 to 200 reads 120.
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

Box drawnBounds(const DisplayObject& instance, const BitmapPixels& bitmapPixels) {
    return boundsAt(instance, bitmapPixels, 0);
}

// Maps all four corners, since turning or skewing can make any of them an extreme. A quarter turn
// with rotateSkew0 = 1, rotateSkew1 = -1 and both scales 0 takes a box of 0..100 by 0..50 to x
// -50..0 and y 0..100. The result is never empty: the first corner sets it.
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
