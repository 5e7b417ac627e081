// MovieClip's effects: blendMode, cacheAsBitmap, filters (flash.filters, read as copies and
// set as a whole) and setMask.

#include <cmath>

#include "swf/player/display_list.h"
#include "swf/script/builtins.h"
#include "swf/script/clip_ref.h"
#include "swf/script/filter_values.h"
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

}  // namespace

void installClipEffects(NativeClass& movieClip) {
    movieClip.method("setMask", setMask, 1)
        .property("blendMode", getBlendMode, setBlendMode)
        .property("cacheAsBitmap", getCacheAsBitmap, setCacheAsBitmap)
        .property("filters", getFilters, setFilters);
}

}  // namespace swf::script
