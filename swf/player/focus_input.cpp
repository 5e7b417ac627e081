#include "swf/player/focus_input.h"

#include <algorithm>

#include "swf/player/display_list.h"
#include "swf/player/movie_clip.h"
#include "swf/player/player_context.h"

namespace swf {

namespace {
// Deeper nesting than the player allows is never on stage; this bounds the walk regardless.
constexpr int kMaxTabNesting = 64;
}  // namespace

TabStop ScriptRunner::tabStop(const DisplayObject& instance) {
    TabStop stop;
    stop.stop = instance.isButton();
    stop.children = !instance.isButton();
    return stop;
}

DisplayObject* FocusInput::focused() const {
    return context_.registry.find(focus_);
}

void FocusInput::setFocus(DisplayObject* to, bool showRect) {
    // The rectangle is drawn with the stage: its changes count as the picture's.
    if (rectShown_ != (showRect && to)) ++context_.version;
    rectShown_ = showRect && to;
    DisplayObject* from = focused();
    if (from == to) return;
    ++context_.version;
    const InstanceHandle before = from ? from->handle() : InstanceHandle{};
    focus_ = to ? to->handle() : InstanceHandle{};
    context_.queueFocusChange(before, focus_);
}

void FocusInput::hideRect() {
    if (rectShown_) ++context_.version;
    rectShown_ = false;
}

void FocusInput::collect(const DisplayList& list, std::vector<DisplayObject*>& stops,
                         int depth) const {
    if (depth > kMaxTabNesting) return;
    for (const DisplayObject& o : list) {
        if (!o.visible) continue;
        DisplayObject* live = context_.registry.find(o.handle());
        if (!live) continue;
        const TabStop stop = context_.scripts ? context_.scripts->tabStop(o) : TabStop{};
        if (stop.stop) stops.push_back(live);
        if (stop.children && !o.isButton())
            if (const DisplayList* children = o.children()) collect(*children, stops, depth + 1);
    }
}

std::vector<DisplayObject*> FocusInput::tabOrder() const {
    std::vector<DisplayObject*> stops;
    collect(levels_, stops, 0);
    ScriptRunner* scripts = context_.scripts;
    auto indexOf = [&](const DisplayObject* o) {
        return scripts ? scripts->tabStop(*o).index : -1;
    };
    if (std::ranges::any_of(stops, [&](const DisplayObject* o) { return indexOf(o) >= 0; })) {
        std::erase_if(stops, [&](const DisplayObject* o) { return indexOf(o) < 0; });
        std::ranges::stable_sort(stops, {}, indexOf);
        return stops;
    }
    // Top to bottom, then left to right; what cannot be measured keeps its place at the end.
    struct Placed {
        DisplayObject* object;
        Box box;
    };
    std::vector<Placed> placed;
    placed.reserve(stops.size());
    for (DisplayObject* o : stops) placed.push_back({o, scripts ? scripts->stageBox(*o) : Box{}});
    std::ranges::stable_sort(placed, [](const Placed& a, const Placed& b) {
        if (a.box.empty || b.box.empty) return !a.box.empty && b.box.empty;
        if (a.box.y0 != b.box.y0) return a.box.y0 < b.box.y0;
        return a.box.x0 < b.box.x0;
    });
    for (std::size_t i = 0; i < placed.size(); ++i) stops[i] = placed[i].object;
    return stops;
}

void FocusInput::tab(bool backwards) {
    const std::vector<DisplayObject*> order = tabOrder();
    if (order.empty()) return;
    const auto at = std::ranges::find(order, focused());
    std::size_t next = 0;
    if (at == order.end()) {
        next = backwards ? order.size() - 1 : 0;
    } else {
        const auto i = static_cast<std::size_t>(at - order.begin());
        next = backwards ? (i + order.size() - 1) % order.size() : (i + 1) % order.size();
    }
    setFocus(order[next], true);
}

std::optional<Box> FocusInput::rect() const {
    DisplayObject* o = focused();
    if (!rectShown_ || !o || !context_.scripts || !context_.scripts->showsFocusRect(*o))
        return std::nullopt;
    for (const DisplayObject* p = o; p; p = p->parent())
        if (!p->visible) return std::nullopt;
    const Box box = context_.scripts->stageBox(*o);
    if (box.empty) return std::nullopt;
    return box;
}

}  // namespace swf
