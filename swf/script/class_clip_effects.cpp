// MovieClip's effects: blendMode, cacheAsBitmap, filters (flash.filters, read as copies and
// set as a whole), setMask, and the rectangles and colour of how a clip shows its content:
// scale9Grid, scrollRect (flash.geom.Rectangle, read as copies) and opaqueBackground.

#include <algorithm>
#include <cmath>
#include <optional>

#include "swf/player/display_list.h"
#include "swf/script/builtins.h"
#include "swf/script/clip_ref.h"
#include "swf/script/filter_values.h"
#include "swf/script/geom_values.h"
#include "swf/script/native_args.h"

namespace swf::script {

namespace {

constexpr const char* kBlendNames[] = {"normal",  "normal", "layer",      "multiply", "screen",
                                       "lighten", "darken", "difference", "add",      "subtract",
                                       "invert",  "alpha",  "erase",      "overlay",  "hardlight"};

DisplayObject* instanceOf(const Value& v) {
    Object* o = v.objectOrNull();
    ClipObject* c = o ? o->asClip() : nullptr;
    return c ? static_cast<ClipRef*>(c)->instance() : nullptr;
}

Value getBlendMode(Vm& vm, const CallArgs& a) {
    DisplayObject* o = instanceOf(a.thisValue);
    if (!o) return Value();
    const auto mode = static_cast<std::size_t>(o->blendMode);
    return Value::string(vm.intern(mode < std::size(kBlendNames) ? kBlendNames[mode] : "normal"));
}

// A name ("multiply") or the number of a mode (1..14); anything else leaves the mode.
Value setBlendMode(Vm& vm, const CallArgs& a) {
    DisplayObject* o = instanceOf(a.thisValue);
    if (!o) return Value();
    int mode = 0;
    if (a[0].isString()) {
        const std::string name = asciiLower(vm.toStdString(a[0]));
        for (std::size_t i = 1; i < std::size(kBlendNames); ++i)
            if (name == kBlendNames[i]) mode = static_cast<int>(i);
    } else {
        const double n = vm.toNumber(a[0]);
        if (n >= 1 && n <= 14) mode = static_cast<int>(n);
    }
    if (mode > 0) o->setBlendMode(static_cast<BlendMode>(mode));
    return Value();
}

Value getCacheAsBitmap(Vm&, const CallArgs& a) {
    DisplayObject* o = instanceOf(a.thisValue);
    return o ? Value::boolean(o->cacheAsBitmap) : Value();
}

Value setCacheAsBitmap(Vm& vm, const CallArgs& a) {
    if (DisplayObject* o = instanceOf(a.thisValue)) o->setCacheAsBitmap(vm.toBoolean(a[0]));
    return Value();
}

// A new array of new filter objects: changing what is read changes nothing until it is set.
Value getFilters(Vm& vm, const CallArgs& a) {
    DisplayObject* o = instanceOf(a.thisValue);
    if (!o) return Value();
    ArrayObject* out = vm.newArray();
    Vm::Rooted keep(vm, Value::object(out));
    for (const Filter& f : o->filters) {
        const Value v = filterObject(vm, f);
        if (!v.isUndefined()) out->push(vm, v);
    }
    return Value::object(out);
}

Value setFilters(Vm& vm, const CallArgs& a) {
    DisplayObject* o = instanceOf(a.thisValue);
    if (!o) return Value();
    std::vector<Filter> list;
    if (ArrayObject* array = asArray(a[0])) {
        for (std::uint32_t i = 0; i < std::min<std::uint32_t>(array->length(), kMaxFilters); ++i) {
            if (auto f = filterOf(vm, array->get(vm, i))) list.push_back(std::move(*f));
        }
    }
    o->setFilters(std::move(list));
    return Value();
}

// setMask(clip): the clip's fills mask this one; null or undefined takes the mask away.
Value setMask(Vm&, const CallArgs& a) {
    DisplayObject* o = instanceOf(a.thisValue);
    if (!o) return Value::boolean(false);
    o->setScriptMask(instanceOf(a[0]));
    return Value::boolean(true);
}

std::int32_t pixelsToTwips(double pixels) {
    return static_cast<std::int32_t>(std::round(std::clamp(pixels * 20, -1e9, 1e9)));
}

// A Rectangle in pixels as twips; empty for undefined, null, or anything else not finite.
std::optional<Rect> twipsRectOf(Vm& vm, const Value& v) {
    if (!v.isObject()) return std::nullopt;
    const RectValues r = readRectangle(vm, v);
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) ||
        !std::isfinite(r.height))
        return std::nullopt;
    return Rect{pixelsToTwips(r.x), pixelsToTwips(r.x + r.width), pixelsToTwips(r.y),
                pixelsToTwips(r.y + r.height)};
}

Value rectangleOf(Vm& vm, const std::optional<Rect>& r) {
    if (!r) return Value();
    return makeRectangle(vm,
                         {r->xMin / 20.0, r->yMin / 20.0, r->width() / 20.0, r->height() / 20.0});
}

Value getScale9Grid(Vm& vm, const CallArgs& a) {
    DisplayObject* o = instanceOf(a.thisValue);
    return o ? rectangleOf(vm, o->scale9Grid()) : Value();
}

Value setScale9Grid(Vm& vm, const CallArgs& a) {
    if (DisplayObject* o = instanceOf(a.thisValue)) o->setScale9Grid(twipsRectOf(vm, a[0]));
    return Value();
}

Value getScrollRect(Vm& vm, const CallArgs& a) {
    DisplayObject* o = instanceOf(a.thisValue);
    return o ? rectangleOf(vm, o->scrollRect()) : Value();
}

Value setScrollRect(Vm& vm, const CallArgs& a) {
    if (DisplayObject* o = instanceOf(a.thisValue)) o->setScrollRect(twipsRectOf(vm, a[0]));
    return Value();
}

// A colour as a number 0xRRGGBB; null without one.
Value getOpaqueBackground(Vm&, const CallArgs& a) {
    DisplayObject* o = instanceOf(a.thisValue);
    if (!o) return Value();
    const std::optional<Rgba>& c = o->opaqueBackground();
    if (!c) return Value::null();
    return Value::number(double((c->r << 16) | (c->g << 8) | c->b));
}

// null or undefined takes the background away; anything else is a colour.
Value setOpaqueBackground(Vm& vm, const CallArgs& a) {
    DisplayObject* o = instanceOf(a.thisValue);
    if (!o) return Value();
    if (a[0].isNullish()) {
        o->setOpaqueBackground(std::nullopt);
        return Value();
    }
    const double n = vm.toNumber(a[0]);
    const auto rgb =
        std::isfinite(n)
            ? static_cast<std::uint32_t>(static_cast<std::int64_t>(std::clamp(n, -1e15, 1e15)))
            : 0u;
    o->setOpaqueBackground(
        Rgba{std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 255});
    return Value();
}

}  // namespace

void installClipEffects(NativeClass& movieClip) {
    movieClip.method("setMask", setMask, 1)
        .property("scale9Grid", getScale9Grid, setScale9Grid)
        .property("scrollRect", getScrollRect, setScrollRect)
        .property("opaqueBackground", getOpaqueBackground, setOpaqueBackground)
        .property("blendMode", getBlendMode, setBlendMode)
        .property("cacheAsBitmap", getCacheAsBitmap, setCacheAsBitmap)
        .property("filters", getFilters, setFilters);
}

}  // namespace swf::script
