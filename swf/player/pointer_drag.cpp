/*
 * Keeps one instance at the pointer, using its handle, an offset and optional bounds. start fills
 * these and calls follow at once; each later follow maps the pointer into the parent's coordinates
 * again and sets the position. The instance is looked up by handle every time, so one that is gone
 * ends the drag.
 */
#include "swf/player/pointer_drag.h"

#include <algorithm>
#include <cmath>

#include "swf/player/display_list.h"
#include "swf/player/hit_test.h"
#include "swf/player/player_context.h"

namespace swf {
namespace {

// Positions past this are not followed (a pointer mapped through a nearly flat parent).
constexpr double kMaxTwips = 2e9;

std::optional<HitPoint> inParent(const DisplayObject& o, HitPoint stage) {
    if (const DisplayObject* parent = o.parent()) return stageToLocal(*parent, stage);
    return stage;
}

}  // namespace

DisplayObject* PointerDrag::target() const {
    return context_.registry.find(target_);
}

DisplayObject* PointerDrag::last() const {
    return context_.registry.find(last_);
}

void PointerDrag::start(DisplayObject& instance, bool lockCenter, std::optional<DragBounds> bounds,
                        HitPoint pointer) {
    target_ = last_ = instance.handle();
    offset_ = {};
    // follow passes these to std::clamp, which is undefined when the low end exceeds the high one.
    if (bounds) {
        // Corners given either way round bound the same box.
        if (bounds->left > bounds->right) std::swap(bounds->left, bounds->right);
        if (bounds->top > bounds->bottom) std::swap(bounds->top, bounds->bottom);
    }
    bounds_ = bounds;
    // An instance at x 500 grabbed with the pointer at 420 gets offset 80, so a pointer at 600
    // puts it at 680.
    if (!lockCenter) {
        if (const auto p = inParent(instance, pointer))
            offset_ = {instance.x() - p->x, instance.y() - p->y};
    }
    follow(pointer);
}

void PointerDrag::follow(HitPoint pointer) {
    DisplayObject* o = target();
    if (!o) {
        target_ = {};
        return;
    }
    const auto p = inParent(*o, pointer);
    if (!p) return;
    double x = p->x + offset_.x, y = p->y + offset_.y;
    if (bounds_) {
        x = std::clamp(x, bounds_->left, bounds_->right);
        y = std::clamp(y, bounds_->top, bounds_->bottom);
    }
    // Tested before the clamp, which would turn an infinity into the limit and let a NaN through.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    x = std::clamp(x, -kMaxTwips, kMaxTwips);
    y = std::clamp(y, -kMaxTwips, kMaxTwips);
    if (x != o->x()) o->setX(x);
    if (y != o->y()) o->setY(y);
}

}  // namespace swf
