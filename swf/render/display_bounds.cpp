#include "swf/render/display_bounds.h"

#include <variant>

#include "swf/player/display_list.h"
#include "swf/player/text_field.h"
#include "swf/render/character_cache.h"
#include "swf/render/paint_context.h"

namespace swf::render {

namespace {

constexpr int kMaxBoundsNesting = 64;

QRectF toRectF(const Rect& r) {
    return QRectF(r.xMin, r.yMin, r.width(), r.height());
}

QRectF boundsAt(const DisplayObject& o, CharacterCache& cache, int nesting) {
    const Definition* d = o.definition;
    if (!d || nesting > kMaxBoundsNesting) return {};
    if (const auto* s = std::get_if<ShapeDefinition>(d)) return toRectF(s->bounds);
    if (const auto* m = std::get_if<MorphShapeDefinition>(d))
        return toRectF(m->startBounds) | toRectF(m->endBounds);
    if (const auto* t = std::get_if<TextDefinition>(d))
        return toQTransform(t->matrix).mapRect(toRectF(t->bounds));
    if (const auto* e = std::get_if<EditTextDefinition>(d))
        return toRectF(o.textField() ? o.textField()->bounds() : e->bounds);
    if (const BitmapSurface* attached = o.attachedBitmap())
        return QRectF(0, 0, std::max(0, attached->width()) * 20.0,
                      std::max(0, attached->height()) * 20.0);
    if (const auto* b = std::get_if<BitmapDefinition>(d)) {
        const QImage* image = cache.bitmap(b->id);
        return image ? QRectF(0, 0, image->width() * 20.0, image->height() * 20.0) : QRectF();
    }
    if (const auto* v = std::get_if<VideoStreamDefinition>(d))
        return QRectF(0, 0, v->width * 20.0, v->height * 20.0);
    if (const std::optional<Rect>& scroll = o.scrollRect())
        return QRectF(0, 0, scroll->width(), scroll->height());
    QRectF out;
    if (const Drawing* drawing = o.drawing(); drawing && !drawing->empty())
        out = toRectF(drawing->bounds());
    if (const DisplayList* children = o.children())
        for (const DisplayObject& c : *children)
            out |= toQTransform(c.matrix).mapRect(boundsAt(c, cache, nesting + 1));
    return out;
}

}  // namespace

QRectF localBounds(const DisplayObject& object, CharacterCache& cache) {
    return boundsAt(object, cache, 0);
}

}  // namespace swf::render
