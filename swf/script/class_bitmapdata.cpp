// flash.display.BitmapData: a bitmap of at most 2880 pixels a side whose pixels scripts read,
// write, filter and draw into; the pixel operations are the engine's (swf/player/bitmap_ops.h),
// drawing and filters go through the host's renderer (BitmapDrawer). A bitmap made with sizes
// out of range is invalid: width and height read -1 and every method does nothing.

#include <algorithm>
#include <bit>
#include <cmath>

#include "swf/player/bitmap_ops.h"
#include "swf/player/display_list.h"
#include "swf/player/movie_clip.h"
#include "swf/script/bitmap_values.h"
#include "swf/script/builtins.h"
#include "swf/script/clip_ref.h"
#include "swf/script/filter_values.h"
#include "swf/script/geom_values.h"
#include "swf/script/native_args.h"
#include "swf/script/script_engine.h"

namespace swf::script {

namespace {

class BitmapDataObject : public Object {
  public:
    BitmapDataObject(Object* proto, std::shared_ptr<BitmapSurface> s)
        : Object(proto, ObjectClass::Native), surface(std::move(s)) {}
    std::shared_ptr<BitmapSurface> surface;
    std::size_t extraBytes() const override {
        return Object::extraBytes() + (surface ? surface->bytes() : 0);
    }
};

BitmapDataObject* dataOf(const Value& v) {
    return dynamic_cast<BitmapDataObject*>(v.objectOrNull());
}

// The live pixels of `this`, or null.
BitmapSurface* self(const CallArgs& a) {
    BitmapDataObject* d = dataOf(a.thisValue);
    return d && d->surface && !d->surface->disposed() ? d->surface.get() : nullptr;
}

ScriptEngine* engineOf(Vm& vm) {
    ClipObject* root = vm.level(0);
    return root ? &static_cast<ClipRef*>(root)->engine() : nullptr;
}

// Spends an operation's pixels from the tick's allowance (player.h); false leaves it out.
bool afford(Vm& vm, double pixels) {
    ScriptEngine* engine = engineOf(vm);
    Player* player = engine ? engine->player() : nullptr;
    if (!player) return true;
    return player->spendBitmapWork(static_cast<std::uint64_t>(std::clamp(pixels, 0.0, 1e18)));
}

double areaOf(const BitmapSurface& s) {
    return double(s.width()) * double(s.height());
}

double areaOf(const PixelRect& r) {
    return r.empty() ? 0 : double(r.width) * double(r.height);
}

std::uint32_t u32Of(Vm& vm, const Value& v) {
    return static_cast<std::uint32_t>(toInt32(vm.toNumber(v)));
}

std::uint32_t u32Arg(Vm& vm, const CallArgs& a, std::size_t i, std::uint32_t fallback) {
    return i < a.count() && !a[i].isUndefined() ? u32Of(vm, a[i]) : fallback;
}

int intOf(Vm& vm, const Value& v) {
    return toInt32(vm.toNumber(v));
}

PixelRect rectOf(Vm& vm, const Value& v) {
    const RectValues r = readRectangle(vm, v);
    auto whole = [](double d) {
        return static_cast<int>(std::isfinite(d) ? std::clamp(std::floor(d), -1e7, 1e7) : 0);
    };
    return {whole(r.x), whole(r.y), whole(r.width), whole(r.height)};
}

PixelPoint pointOf(Vm& vm, const Value& v) {
    auto whole = [](double d) {
        return static_cast<int>(std::isfinite(d) ? std::clamp(std::floor(d), -1e7, 1e7) : 0);
    };
    return {whole(numberMember(vm, v, "x")), whole(numberMember(vm, v, "y"))};
}

Value rectangleValue(Vm& vm, const PixelRect& r) {
    return makeRectangle(vm, {double(r.x), double(r.y), double(r.width), double(r.height)});
}

// A new BitmapData object holding `s`, its bytes charged to the heap.
Value newBitmapData(Vm& vm, std::shared_ptr<BitmapSurface> s) {
    Value cls = vm.getMember(Value::object(vm.global()), "flash");
    cls = vm.getMember(cls, "display");
    cls = vm.getMember(cls, "BitmapData");
    const Value proto = vm.getMember(cls, vm.names().prototype);
    if (s) {
        vm.heap().charge(s->bytes());
        if (Player* p = engineOf(vm) ? engineOf(vm)->player() : nullptr)
            s->setChangeCounter(p->bitmapChangeCounter());
    }
    return Value::object(vm.make<BitmapDataObject>(proto.objectOrNull(), std::move(s)));
}

Value construct(Vm& vm, const CallArgs& a) {
    Object* proto = a.construct && a.thisObject() ? a.thisObject()->proto() : nullptr;
    const double w = numberArg(vm, a, 0, 0), h = numberArg(vm, a, 1, 0);
    const bool transparent = a.count() < 3 || a[2].isUndefined() || vm.toBoolean(a[2]);
    const std::uint32_t fill = u32Arg(vm, a, 3, 0xFFFFFFFFu);
    std::shared_ptr<BitmapSurface> s;
    if (std::isfinite(w) && std::isfinite(h) && w >= 1 && h >= 1 && w <= BitmapSurface::kMaxSide &&
        h <= BitmapSurface::kMaxSide && afford(vm, w * h)) {
        vm.heap().charge(std::size_t(w) * std::size_t(h) * 4);
        s = BitmapSurface::make(int(w), int(h), transparent, fill);
        if (s) {
            if (Player* p = engineOf(vm) ? engineOf(vm)->player() : nullptr)
                s->setChangeCounter(p->bitmapChangeCounter());
        }
    }
    return Value::object(vm.make<BitmapDataObject>(proto, std::move(s)));
}

// BitmapData.loadBitmap(linkage): a new bitmap holding the pixels of the exported bitmap.
Value loadBitmap(Vm& vm, const CallArgs& a) {
    ScriptEngine* engine = engineOf(vm);
    if (!engine || !engine->player() || !engine->bitmapDrawer()) return Value();
    const auto id = engine->player()->exportedCharacter(stringArg(vm, a, 0), vm.version() >= 7);
    if (!id) return Value();
    std::shared_ptr<BitmapSurface> s = engine->bitmapDrawer()->decodeBitmap(*id);
    if (!s) return Value();
    return newBitmapData(vm, std::move(s));
}

Value getWidth(Vm&, const CallArgs& a) {
    const BitmapSurface* s = self(a);
    return Value::number(s ? s->width() : -1);
}

Value getHeight(Vm&, const CallArgs& a) {
    const BitmapSurface* s = self(a);
    return Value::number(s ? s->height() : -1);
}

Value getTransparent(Vm&, const CallArgs& a) {
    const BitmapSurface* s = self(a);
    return s ? Value::boolean(s->transparent()) : Value::number(-1);
}

Value getRectangle(Vm& vm, const CallArgs& a) {
    const BitmapSurface* s = self(a);
    return s ? rectangleValue(vm, s->rect()) : Value::number(-1);
}

Value getPixel(Vm& vm, const CallArgs& a) {
    const BitmapSurface* s = self(a);
    if (!s) return Value::number(-1);
    return Value::number(s->argb(intOf(vm, a[0]), intOf(vm, a[1])) & 0xFFFFFF);
}

// As a signed number, as the classic player gives it.
Value getPixel32(Vm& vm, const CallArgs& a) {
    const BitmapSurface* s = self(a);
    if (!s) return Value::number(-1);
    return Value::number(static_cast<std::int32_t>(s->argb(intOf(vm, a[0]), intOf(vm, a[1]))));
}

Value setPixel(Vm& vm, const CallArgs& a) {
    if (BitmapSurface* s = self(a)) {
        setRgb(*s, intOf(vm, a[0]), intOf(vm, a[1]), u32Of(vm, a[2]));
        s->changed();
    }
    return Value();
}

Value setPixel32(Vm& vm, const CallArgs& a) {
    if (BitmapSurface* s = self(a)) {
        s->setArgb(intOf(vm, a[0]), intOf(vm, a[1]), u32Of(vm, a[2]));
        s->changed();
    }
    return Value();
}

Value fillRectMethod(Vm& vm, const CallArgs& a) {
    if (BitmapSurface* s = self(a);
        s && a[0].objectOrNull() && afford(vm, areaOf(rectOf(vm, a[0]).intersected(s->rect())))) {
        fillRect(*s, rectOf(vm, a[0]), u32Of(vm, a[1]));
        s->changed();
    }
    return Value();
}

Value cloneMethod(Vm& vm, const CallArgs& a) {
    const BitmapSurface* s = self(a);
    if (!s || !afford(vm, areaOf(*s))) return Value();
    auto copy = BitmapSurface::make(s->width(), s->height(), s->transparent(), 0);
    if (!copy) return Value();
    std::copy_n(s->pixels(), std::size_t(s->width()) * std::size_t(s->height()), copy->pixels());
    return newBitmapData(vm, std::move(copy));
}

Value disposeMethod(Vm&, const CallArgs& a) {
    if (BitmapSurface* s = self(a)) s->dispose();
    return Value();
}

// The source bitmap argument of the copying methods, or null.
const BitmapSurface* sourceArg(const Value& v) {
    BitmapDataObject* d = dataOf(v);
    return d && d->surface && !d->surface->disposed() ? d->surface.get() : nullptr;
}

// copyPixels(source, sourceRect, destPoint, alphaBitmap, alphaPoint, mergeAlpha)
Value copyPixelsMethod(Vm& vm, const CallArgs& a) {
    BitmapSurface* s = self(a);
    const BitmapSurface* src = sourceArg(a[0]);
    if (!s || !src || !a[1].objectOrNull() || !a[2].objectOrNull()) return Value();
    const BitmapSurface* alpha = sourceArg(a[3]);
    if (!afford(vm, areaOf(rectOf(vm, a[1]).intersected(src->rect())))) return Value();
    const PixelPoint alphaAt = alpha && a[4].objectOrNull() ? pointOf(vm, a[4]) : PixelPoint{};
    copyPixels(*s, *src, rectOf(vm, a[1]), pointOf(vm, a[2]), alpha, alphaAt,
               a.count() > 5 && vm.toBoolean(a[5]));
    s->changed();
    return Value();
}

Value copyChannelMethod(Vm& vm, const CallArgs& a) {
    BitmapSurface* s = self(a);
    const BitmapSurface* src = sourceArg(a[0]);
    if (!s || !src || !a[1].objectOrNull() || !a[2].objectOrNull()) return Value();
    if (!afford(vm, areaOf(rectOf(vm, a[1]).intersected(src->rect())))) return Value();
    copyChannel(*s, *src, rectOf(vm, a[1]), pointOf(vm, a[2]), u32Of(vm, a[3]), u32Of(vm, a[4]));
    s->changed();
    return Value();
}

Value floodFillMethod(Vm& vm, const CallArgs& a) {
    if (BitmapSurface* s = self(a); s && afford(vm, 4 * areaOf(*s))) {
        floodFill(*s, intOf(vm, a[0]), intOf(vm, a[1]), u32Of(vm, a[2]));
        s->changed();
    }
    return Value();
}

// threshold(source, sourceRect, destPoint, operation, threshold, color, mask, copySource):
// how many pixels passed.
Value thresholdMethod(Vm& vm, const CallArgs& a) {
    BitmapSurface* s = self(a);
    const BitmapSurface* src = sourceArg(a[0]);
    const auto test = thresholdTest(stringArg(vm, a, 3));
    if (!s || !src || !test || !a[1].objectOrNull() || !a[2].objectOrNull())
        return Value::number(0);
    if (!afford(vm, areaOf(rectOf(vm, a[1]).intersected(src->rect())))) return Value::number(0);
    const std::uint32_t n = threshold(
        *s, *src, rectOf(vm, a[1]), pointOf(vm, a[2]), *test, u32Of(vm, a[4]), u32Arg(vm, a, 5, 0),
        u32Arg(vm, a, 6, 0xFFFFFFFFu), a.count() > 7 && vm.toBoolean(a[7]));
    s->changed();
    return Value::number(n);
}

Value colorTransformMethod(Vm& vm, const CallArgs& a) {
    BitmapSurface* s = self(a);
    if (!s || !a[0].objectOrNull() || !a[1].objectOrNull()) return Value();
    if (!afford(vm, areaOf(rectOf(vm, a[0]).intersected(s->rect())))) return Value();
    const ColorValues c = readColorValues(vm, a[1]);
    ChannelTransform t;
    for (int i = 0; i < 4; ++i) {
        t.multiplier[i] = c.multiplier[i];
        t.offset[i] = c.offset[i];
    }
    colorTransform(*s, rectOf(vm, a[0]), t);
    s->changed();
    return Value();
}

// compare(other): 0 when equal, a bitmap of the differences, or -1 (no bitmap given), -2 (an
// invalid one), -3 (widths differ), -4 (heights differ).
Value compareMethod(Vm& vm, const CallArgs& a) {
    const BitmapSurface* s = self(a);
    if (!dataOf(a[0])) return Value::number(-1);
    const BitmapSurface* other = sourceArg(a[0]);
    if (!s || !other) return Value::number(-2);
    if (s->width() != other->width()) return Value::number(-3);
    if (s->height() != other->height()) return Value::number(-4);
    if (!afford(vm, 2 * areaOf(*s))) return Value::number(0);
    auto diff = compareSurfaces(*s, *other);
    return diff ? newBitmapData(vm, std::move(diff)) : Value::number(0);
}

// hitTest(firstPoint, firstAlphaThreshold, secondObject, secondPoint, secondAlphaThreshold):
// the second is a Point, a Rectangle or a BitmapData.
Value hitTestMethod(Vm& vm, const CallArgs& a) {
    const BitmapSurface* s = self(a);
    if (!s || !a[0].objectOrNull()) return Value::boolean(false);
    if (!afford(vm, areaOf(*s))) return Value::boolean(false);
    const PixelPoint at = pointOf(vm, a[0]);
    const std::uint32_t alpha = std::min<std::uint32_t>(u32Arg(vm, a, 1, 1), 255);
    if (const BitmapSurface* other = sourceArg(a[2])) {
        const PixelPoint otherAt = a[3].objectOrNull() ? pointOf(vm, a[3]) : PixelPoint{};
        const std::uint32_t otherAlpha = std::min<std::uint32_t>(u32Arg(vm, a, 4, 1), 255);
        return Value::boolean(surfacesHit(*s, at, alpha, *other, otherAt, otherAlpha));
    }
    if (!a[2].objectOrNull()) return Value::boolean(false);
    const bool isRect = !vm.getMember(a[2], "width").isUndefined();
    PixelRect r;
    if (isRect) {
        r = rectOf(vm, a[2]);
    } else {
        const PixelPoint p = pointOf(vm, a[2]);
        r = {p.x, p.y, 1, 1};
    }
    r.x -= at.x;
    r.y -= at.y;
    return Value::boolean(anyOpaque(*s, r, alpha));
}

Value colorBoundsMethod(Vm& vm, const CallArgs& a) {
    const BitmapSurface* s = self(a);
    if (!s || !afford(vm, areaOf(*s))) return Value();
    const bool find = a.count() < 3 || a[2].isUndefined() || vm.toBoolean(a[2]);
    return rectangleValue(vm, colorBounds(*s, u32Of(vm, a[0]), u32Of(vm, a[1]), find));
}

std::int64_t seedOf(Vm& vm, const Value& v) {
    const double d = vm.toNumber(v);
    return std::isfinite(d) ? static_cast<std::int64_t>(std::clamp(d, -1e15, 1e15)) : 0;
}

// noise(randomSeed, low, high, channelOptions, grayScale)
Value noiseMethod(Vm& vm, const CallArgs& a) {
    if (BitmapSurface* s = self(a); s && afford(vm, 4 * areaOf(*s))) {
        noise(*s, seedOf(vm, a[0]), u32Arg(vm, a, 1, 0), u32Arg(vm, a, 2, 255), u32Arg(vm, a, 3, 7),
              a.count() > 4 && vm.toBoolean(a[4]));
        s->changed();
    }
    return Value();
}

// perlinNoise(baseX, baseY, numOctaves, randomSeed, stitch, fractalNoise, channelOptions,
// grayScale, offsets)
Value perlinNoiseMethod(Vm& vm, const CallArgs& a) {
    BitmapSurface* s = self(a);
    if (!s) return Value();
    PerlinOptions o;
    o.baseX = numberArg(vm, a, 0, 1);
    o.baseY = numberArg(vm, a, 1, 1);
    o.octaves = std::clamp(intOf(vm, a[2]), 0, kMaxPerlinOctaves);
    o.seed = seedOf(vm, a[3]);
    o.stitch = vm.toBoolean(a[4]);
    o.fractal = vm.toBoolean(a[5]);
    o.channels = u32Arg(vm, a, 6, 7);
    o.grayScale = vm.toBoolean(a[7]);
    if (ArrayObject* offsets = asArray(a[8])) {
        const std::uint32_t n = std::min<std::uint32_t>(offsets->length(), kMaxPerlinOctaves);
        for (std::uint32_t i = 0; i < n; ++i) {
            const Value p = offsets->get(vm, i);
            o.offsets[i] = {numberMember(vm, p, "x"), numberMember(vm, p, "y")};
        }
    }
    const int channels = std::popcount(o.channels & 15u);
    if (!afford(vm, areaOf(*s) * std::max(1, o.octaves) * std::max(1, channels))) return Value();
    perlinNoise(*s, o);
    s->changed();
    return Value();
}

// pixelDissolve(source, sourceRect, destPoint, randomSeed, numPixels, fillColor): the seed
// for the next call.
Value pixelDissolveMethod(Vm& vm, const CallArgs& a) {
    BitmapSurface* s = self(a);
    const BitmapSurface* src = sourceArg(a[0]);
    if (!s || !src || !a[1].objectOrNull() || !a[2].objectOrNull()) return Value::number(0);
    const PixelRect r = rectOf(vm, a[1]);
    const double area = std::max(0.0, double(r.width) * double(r.height));
    const double count = numberArg(vm, a, 4, area / 30);
    if (!afford(vm, std::isfinite(count) ? std::clamp(count, 0.0, area) : 0))
        return Value::number(0);
    const std::int64_t next = pixelDissolve(
        *s, *src, r, pointOf(vm, a[2]), seedOf(vm, a[3]),
        std::isfinite(count) ? static_cast<std::int64_t>(std::clamp(count, 0.0, area)) : 0,
        u32Arg(vm, a, 5, 0));
    s->changed();
    return Value::number(double(next));
}

std::optional<std::array<std::uint32_t, 256>> paletteOf(Vm& vm, const Value& v) {
    ArrayObject* array = asArray(v);
    if (!array) return std::nullopt;
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i)
        table[i] = i < array->length() ? u32Of(vm, array->get(vm, i)) : 0;
    return table;
}

Value paletteMapMethod(Vm& vm, const CallArgs& a) {
    BitmapSurface* s = self(a);
    const BitmapSurface* src = sourceArg(a[0]);
    if (!s || !src || !a[1].objectOrNull() || !a[2].objectOrNull()) return Value();
    if (!afford(vm, areaOf(rectOf(vm, a[1]).intersected(src->rect())))) return Value();
    Palettes p{paletteOf(vm, a[3]), paletteOf(vm, a[4]), paletteOf(vm, a[5]), paletteOf(vm, a[6])};
    paletteMap(*s, *src, rectOf(vm, a[1]), pointOf(vm, a[2]), p);
    s->changed();
    return Value();
}

Value mergeMethod(Vm& vm, const CallArgs& a) {
    BitmapSurface* s = self(a);
    const BitmapSurface* src = sourceArg(a[0]);
    if (!s || !src || !a[1].objectOrNull() || !a[2].objectOrNull()) return Value();
    if (!afford(vm, areaOf(rectOf(vm, a[1]).intersected(src->rect())))) return Value();
    std::array<std::uint32_t, 4> m{};
    for (std::size_t i = 0; i < 4; ++i) m[i] = u32Arg(vm, a, 3 + i, 0);
    merge(*s, *src, rectOf(vm, a[1]), pointOf(vm, a[2]), m);
    s->changed();
    return Value();
}

Value scrollMethod(Vm& vm, const CallArgs& a) {
    if (BitmapSurface* s = self(a); s && afford(vm, areaOf(*s))) {
        scroll(*s, intOf(vm, a[0]), intOf(vm, a[1]));
        s->changed();
    }
    return Value();
}

std::optional<BlendMode> blendModeOf(Vm& vm, const Value& v) {
    static constexpr const char* kNames[] = {
        "normal", "normal",   "layer",  "multiply", "screen", "lighten", "darken",   "difference",
        "add",    "subtract", "invert", "alpha",    "erase",  "overlay", "hardlight"};
    if (v.isString()) {
        const std::string name = asciiLower(vm.toStdString(v));
        for (std::size_t i = 1; i < std::size(kNames); ++i)
            if (name == kNames[i]) return static_cast<BlendMode>(i);
        return std::nullopt;
    }
    const double n = vm.toNumber(v);
    if (n >= 1 && n <= 14) return static_cast<BlendMode>(int(n));
    return std::nullopt;
}

// draw(source, matrix, colorTransform, blendMode, clipRect, smooth): a clip or a bitmap drawn
// through the renderer as on stage.
Value drawMethod(Vm& vm, const CallArgs& a) {
    BitmapSurface* s = self(a);
    ScriptEngine* engine = engineOf(vm);
    BitmapDrawer* drawer = engine ? engine->bitmapDrawer() : nullptr;
    if (!s || !drawer || !afford(vm, areaOf(*s))) return Value();
    BitmapDrawOptions o;
    if (a[1].objectOrNull()) {
        const PixelMatrix m = readPixelMatrix(vm, a[1]);
        o.a = m.a;
        o.b = m.b;
        o.c = m.c;
        o.d = m.d;
        o.tx = m.tx;
        o.ty = m.ty;
    }
    if (a[2].objectOrNull()) o.colorTransform = colorTransformOf(readColorValues(vm, a[2]));
    if (auto mode = blendModeOf(vm, a[3])) o.blendMode = *mode;
    if (a[4].objectOrNull()) o.clip = rectOf(vm, a[4]);
    o.smoothing = vm.toBoolean(a[5]);
    bool drawn = false;
    if (const BitmapSurface* src = sourceArg(a[0])) {
        drawn = drawer->drawSurface(*s, *src, o);
    } else if (ClipObject* c = a[0].objectOrNull() ? a[0].objectOrNull()->asClip() : nullptr) {
        if (const DisplayObject* instance = static_cast<ClipRef*>(c)->instance())
            drawn = drawer->drawInstance(*s, *instance, o);
    }
    if (drawn) s->changed();
    return Value();
}

// applyFilter(source, sourceRect, destPoint, filter): 0 when applied, -1 otherwise.
Value applyFilterMethod(Vm& vm, const CallArgs& a) {
    BitmapSurface* s = self(a);
    const BitmapSurface* src = sourceArg(a[0]);
    ScriptEngine* engine = engineOf(vm);
    BitmapDrawer* drawer = engine ? engine->bitmapDrawer() : nullptr;
    const auto filter = filterOf(vm, a[3]);
    if (!s || !src || !drawer || !filter || !a[1].objectOrNull() || !a[2].objectOrNull())
        return Value::number(-1);
    if (!afford(vm, 4 * areaOf(rectOf(vm, a[1]).intersected(src->rect()))))
        return Value::number(-1);
    const PixelPoint at = pointOf(vm, a[2]);
    if (!drawer->applyFilter(*s, *src, rectOf(vm, a[1]), at.x, at.y, *filter))
        return Value::number(-1);
    s->changed();
    return Value::number(0);
}

// How far a filter reaches past what it filters, left, top, right, bottom, in pixels.
std::array<double, 4> filterReach(const Filter& f) {
    auto blur = [](double blurX, double blurY, int passes) {
        const double x = std::ceil(std::max(0.0, blurX) * std::max(1, passes) / 2);
        const double y = std::ceil(std::max(0.0, blurY) * std::max(1, passes) / 2);
        return std::array<double, 4>{x, y, x, y};
    };
    auto shifted = [](std::array<double, 4> r, double angle, double distance) {
        const double dx = std::cos(angle) * distance, dy = std::sin(angle) * distance;
        r[0] += std::max(0.0, -dx);
        r[2] += std::max(0.0, dx);
        r[1] += std::max(0.0, -dy);
        r[3] += std::max(0.0, dy);
        return r;
    };
    if (const auto* b = std::get_if<BlurFilter>(&f)) return blur(b->blurX, b->blurY, b->passes);
    if (const auto* g = std::get_if<GlowFilter>(&f))
        return g->inner ? std::array<double, 4>{} : blur(g->blurX, g->blurY, g->passes);
    if (const auto* d = std::get_if<DropShadowFilter>(&f))
        return d->inner ? std::array<double, 4>{}
                        : shifted(blur(d->blurX, d->blurY, d->passes), d->angle, d->distance);
    if (const auto* v = std::get_if<BevelFilter>(&f)) {
        auto r = shifted(blur(v->blurX, v->blurY, v->passes), v->angle, v->distance);
        return shifted(r, v->angle + M_PI, v->distance);
    }
    if (const auto* g = std::get_if<GradientFilter>(&f))
        return shifted(blur(g->blurX, g->blurY, g->passes), g->angle, g->distance);
    return {};
}

Value generateFilterRectMethod(Vm& vm, const CallArgs& a) {
    const BitmapSurface* s = self(a);
    const auto filter = filterOf(vm, a[1]);
    if (!s || !a[0].objectOrNull()) return Value();
    const RectValues r = readRectangle(vm, a[0]);
    if (!filter) return makeRectangle(vm, r);
    const auto reach = filterReach(*filter);
    return makeRectangle(vm, {r.x - reach[0], r.y - reach[1], r.width + reach[0] + reach[2],
                              r.height + reach[1] + reach[3]});
}

// MovieClip.attachBitmap(bitmap, depth, pixelSnapping, smoothing): the bitmap shown at the
// depth, live.
Value attachBitmap(Vm& vm, const CallArgs& a) {
    Object* o = a.thisObject();
    ClipObject* c = o ? o->asClip() : nullptr;
    MovieClip* timeline = c ? static_cast<ClipRef*>(c)->timeline() : nullptr;
    BitmapDataObject* bitmap = dataOf(a[0]);
    if (!timeline || !bitmap || !bitmap->surface || bitmap->surface->disposed()) return Value();
    const double depth = vm.toNumber(a[1]);
    if (!std::isfinite(depth)) return Value();
    const double fileDepth = std::trunc(depth) + kScriptDepthOffset;
    if (fileDepth < 0 || fileDepth > kMaxDepth) return Value();
    timeline->attachBitmap(bitmap->surface, static_cast<int>(fileDepth), vm.toBoolean(a[3]));
    return Value();
}

// MovieClip.beginBitmapFill(bitmap, matrix, repeat, smoothing): the bitmap's pixels, placed
// by the matrix (in pixels), fill what follows, repeated unless `repeat` is false (then the
// edge pixels reach on), smoothed when asked.
Value beginBitmapFill(Vm& vm, const CallArgs& a) {
    Object* o = a.thisObject();
    ClipObject* c = o ? o->asClip() : nullptr;
    DisplayObject* instance = c ? static_cast<ClipRef*>(c)->instance() : nullptr;
    if (!instance || !instance->clip()) return Value();
    Drawing& drawing = instance->editDrawing();
    std::shared_ptr<BitmapSurface> bitmap = surfaceOf(a[0]);
    if (!bitmap) {
        drawing.endFill();
        return Value();
    }
    const bool repeat = a.count() < 3 || a[2].isUndefined() || vm.toBoolean(a[2]);
    const bool smooth = vm.toBoolean(a[3]);
    FillStyle fill;
    fill.type = repeat ? (smooth ? FillType::RepeatingBitmap : FillType::NonSmoothedRepeatingBitmap)
                       : (smooth ? FillType::ClippedBitmap : FillType::NonSmoothedClippedBitmap);
    // The format's bitmap matrices map bitmap pixels to twips.
    PixelMatrix m;
    if (a[1].objectOrNull()) m = readPixelMatrix(vm, a[1]);
    m.a *= 20;
    m.b *= 20;
    m.c *= 20;
    m.d *= 20;
    fill.matrix = toFormatMatrix(m);
    drawing.beginBitmapFill(fill, std::move(bitmap));
    return Value();
}

}  // namespace

void installClipBitmaps(NativeClass& movieClip) {
    movieClip.method("attachBitmap", attachBitmap, 4).method("beginBitmapFill", beginBitmapFill, 4);
}

std::shared_ptr<BitmapSurface> surfaceOf(const Value& v) {
    BitmapDataObject* d = dataOf(v);
    return d && d->surface && !d->surface->disposed() ? d->surface : nullptr;
}

void installBitmapData(Vm& vm) {
    NativeClass c(vm, "flash.display.BitmapData", construct);
    c.staticMethod("loadBitmap", loadBitmap, 1)
        .property("width", getWidth)
        .property("height", getHeight)
        .property("transparent", getTransparent)
        .property("rectangle", getRectangle)
        .method("getPixel", getPixel, 2)
        .method("getPixel32", getPixel32, 2)
        .method("setPixel", setPixel, 3)
        .method("setPixel32", setPixel32, 3)
        .method("fillRect", fillRectMethod, 2)
        .method("clone", cloneMethod)
        .method("dispose", disposeMethod)
        .method("copyPixels", copyPixelsMethod, 6)
        .method("copyChannel", copyChannelMethod, 5)
        .method("floodFill", floodFillMethod, 3)
        .method("threshold", thresholdMethod, 8)
        .method("colorTransform", colorTransformMethod, 2)
        .method("compare", compareMethod, 1)
        .method("hitTest", hitTestMethod, 5)
        .method("getColorBoundsRect", colorBoundsMethod, 3)
        .method("noise", noiseMethod, 5)
        .method("perlinNoise", perlinNoiseMethod, 9)
        .method("pixelDissolve", pixelDissolveMethod, 6)
        .method("paletteMap", paletteMapMethod, 7)
        .method("merge", mergeMethod, 7)
        .method("scroll", scrollMethod, 2)
        .method("draw", drawMethod, 6)
        .method("applyFilter", applyFilterMethod, 4)
        .method("generateFilterRect", generateFilterRectMethod, 2);
}

namespace {

class SurfaceMap : public DisplacementMapFilter::Map {
  public:
    explicit SurfaceMap(std::shared_ptr<BitmapSurface> s) : surface(std::move(s)) {}
    int width() const override { return surface->disposed() ? 0 : surface->width(); }
    int height() const override { return surface->disposed() ? 0 : surface->height(); }
    std::uint32_t argb(int x, int y) const override { return surface->argb(x, y); }
    std::shared_ptr<BitmapSurface> surface;
};

}  // namespace

std::shared_ptr<const DisplacementMapFilter::Map> filterMapOf(const Value& v) {
    auto s = surfaceOf(v);
    return s ? std::make_shared<SurfaceMap>(std::move(s)) : nullptr;
}

Value bitmapDataOfMap(Vm& vm, const DisplacementMapFilter::Map* map) {
    const auto* m = dynamic_cast<const SurfaceMap*>(map);
    return m ? newBitmapData(vm, m->surface) : Value();
}

}  // namespace swf::script
