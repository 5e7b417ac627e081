#include "swf/script/filter_values.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "swf/script/bitmap_values.h"
#include "swf/script/builtins.h"
#include "swf/script/geom_values.h"
#include "swf/script/native_args.h"

namespace swf::script {

namespace {

enum class Kind {
    Blur,
    DropShadow,
    Glow,
    Bevel,
    GradientGlow,
    GradientBevel,
    ColorMatrix,
    Convolution,
    DisplacementMap
};

struct Field {
    const char* name;
    // Value: kept as given (undefined by default); Point: a flash.geom.Point, (0, 0) by default.
    enum Type { Number, Bool, Text, Array, Value, Point } type;
    double number = 0;
    bool flag = false;
    const char* text = "";
};

struct ClassSpec {
    Kind kind;
    const char* name;
    // Constructor arguments in order, with their defaults.
    std::vector<Field> fields;
};

using F = Field;

const std::vector<ClassSpec>& classes() {
    static const std::vector<ClassSpec> specs = {
        {Kind::Blur,
         "BlurFilter",
         {F{"blurX", F::Number, 4}, F{"blurY", F::Number, 4}, F{"quality", F::Number, 1}}},
        {Kind::DropShadow,
         "DropShadowFilter",
         {F{"distance", F::Number, 4}, F{"angle", F::Number, 45}, F{"color", F::Number, 0},
          F{"alpha", F::Number, 1}, F{"blurX", F::Number, 4}, F{"blurY", F::Number, 4},
          F{"strength", F::Number, 1}, F{"quality", F::Number, 1}, F{"inner", F::Bool},
          F{"knockout", F::Bool}, F{"hideObject", F::Bool}}},
        {Kind::Glow,
         "GlowFilter",
         {F{"color", F::Number, 0xFF0000}, F{"alpha", F::Number, 1}, F{"blurX", F::Number, 6},
          F{"blurY", F::Number, 6}, F{"strength", F::Number, 2}, F{"quality", F::Number, 1},
          F{"inner", F::Bool}, F{"knockout", F::Bool}}},
        {Kind::Bevel,
         "BevelFilter",
         {F{"distance", F::Number, 4}, F{"angle", F::Number, 45},
          F{"highlightColor", F::Number, 0xFFFFFF}, F{"highlightAlpha", F::Number, 1},
          F{"shadowColor", F::Number, 0}, F{"shadowAlpha", F::Number, 1}, F{"blurX", F::Number, 4},
          F{"blurY", F::Number, 4}, F{"strength", F::Number, 1}, F{"quality", F::Number, 1},
          F{"type", F::Text, 0, false, "inner"}, F{"knockout", F::Bool}}},
        {Kind::GradientGlow,
         "GradientGlowFilter",
         {F{"distance", F::Number, 4}, F{"angle", F::Number, 45}, F{"colors", F::Array},
          F{"alphas", F::Array}, F{"ratios", F::Array}, F{"blurX", F::Number, 4},
          F{"blurY", F::Number, 4}, F{"strength", F::Number, 1}, F{"quality", F::Number, 1},
          F{"type", F::Text, 0, false, "inner"}, F{"knockout", F::Bool}}},
        {Kind::GradientBevel,
         "GradientBevelFilter",
         {F{"distance", F::Number, 4}, F{"angle", F::Number, 45}, F{"colors", F::Array},
          F{"alphas", F::Array}, F{"ratios", F::Array}, F{"blurX", F::Number, 4},
          F{"blurY", F::Number, 4}, F{"strength", F::Number, 1}, F{"quality", F::Number, 1},
          F{"type", F::Text, 0, false, "inner"}, F{"knockout", F::Bool}}},
        {Kind::ColorMatrix, "ColorMatrixFilter", {F{"matrix", F::Array}}},
        {Kind::Convolution,
         "ConvolutionFilter",
         {F{"matrixX", F::Number, 0}, F{"matrixY", F::Number, 0}, F{"matrix", F::Array},
          F{"divisor", F::Number, 1}, F{"bias", F::Number, 0}, F{"preserveAlpha", F::Bool, 0, true},
          F{"clamp", F::Bool, 0, true}, F{"color", F::Number, 0}, F{"alpha", F::Number, 0}}},
        {Kind::DisplacementMap,
         "DisplacementMapFilter",
         {F{"mapBitmap", F::Value}, F{"mapPoint", F::Point}, F{"componentX", F::Number, 0},
          F{"componentY", F::Number, 0}, F{"scaleX", F::Number, 0}, F{"scaleY", F::Number, 0},
          F{"mode", F::Text, 0, false, "wrap"}, F{"color", F::Number, 0},
          F{"alpha", F::Number, 0}}},
    };
    return specs;
}

const ClassSpec* specOf(Kind kind) {
    for (const ClassSpec& c : classes())
        if (c.kind == kind) return &c;
    return nullptr;
}

Value classValue(Vm& vm, const char* name) {
    Value at = vm.getMember(Value::object(vm.global()), "flash");
    return vm.getMember(vm.getMember(at, "filters"), name);
}

ArrayObject* numbers(Vm& vm, const std::vector<double>& values) {
    ArrayObject* a = vm.newArray();
    for (double v : values) a->push(vm, Value::number(v));
    return a;
}

// A member of a filter object as a number, its default when not a finite number.
double num(Vm& vm, const Value& o, const char* name, double fallback) {
    return numberMember(vm, o, name, fallback);
}

Rgba colorOf(double rgb, double alpha) {
    const auto c = static_cast<std::uint32_t>(toInt32(rgb));
    return Rgba{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                static_cast<std::uint8_t>(c),
                static_cast<std::uint8_t>(std::round(std::clamp(alpha, 0.0, 1.0) * 255))};
}

double rgbOf(const Rgba& c) {
    return static_cast<double>(std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b);
}

double blur(double v) {
    return std::clamp(v, 0.0, 255.0);
}

int passes(double quality) {
    return static_cast<int>(std::clamp(std::round(quality), 0.0, 15.0));
}

constexpr double kRadians = std::numbers::pi / 180;

std::vector<double> arrayNumbers(Vm& vm, const Value& v, std::size_t limit) {
    std::vector<double> out;
    if (ArrayObject* a = asArray(v)) {
        for (std::uint32_t i = 0;
             i < std::min<std::uint32_t>(a->length(), static_cast<std::uint32_t>(limit)); ++i)
            out.push_back(vm.toNumber(a->get(vm, i)));
    }
    return out;
}

Value construct(Vm& vm, const CallArgs& a) {
    Object* o = a.thisObject();
    if (!o) return Value();
    const ClassSpec* spec = nullptr;
    const std::string name = a.callee ? a.callee->name()->text() : "";
    for (const ClassSpec& c : classes())
        if (name == c.name) spec = &c;
    if (!spec) return Value();
    for (std::size_t i = 0; i < spec->fields.size(); ++i) {
        const Field& f = spec->fields[i];
        Value v = a[i];
        if (v.isUndefined()) {
            switch (f.type) {
                case Field::Number:
                    v = Value::number(f.number);
                    break;
                case Field::Bool:
                    v = Value::boolean(f.flag);
                    break;
                case Field::Text:
                    v = Value::string(vm.intern(f.text));
                    break;
                case Field::Value:
                    break;
                case Field::Point:
                    v = makePoint(vm, 0, 0);
                    break;
                case Field::Array:
                    if (spec->kind == Kind::ColorMatrix) {
                        std::vector<double> identity(20, 0);
                        identity[0] = identity[6] = identity[12] = identity[18] = 1;
                        v = Value::object(numbers(vm, identity));
                    } else {
                        v = Value::object(vm.newArray());
                    }
                    break;
            }
        }
        vm.setMember(o, vm.intern(f.name), v);
    }
    return Value();
}

Value clone(Vm& vm, const CallArgs& a) {
    const auto f = filterOf(vm, a.thisValue);
    return f ? filterObject(vm, *f) : Value();
}

void set(Vm& vm, Object* o, const char* name, const Value& v) {
    vm.setMember(o, vm.intern(name), v);
}

void setN(Vm& vm, Object* o, const char* name, double v) {
    set(vm, o, name, Value::number(v));
}

void setB(Vm& vm, Object* o, const char* name, bool v) {
    set(vm, o, name, Value::boolean(v));
}

Object* newFilter(Vm& vm, Kind kind) {
    const ClassSpec* spec = specOf(kind);
    const Value ctor = classValue(vm, spec->name);
    return vm.newObject(vm.getMember(ctor, vm.names().prototype).objectOrNull());
}

void gradientArrays(Vm& vm, Object* o, const std::vector<GradientStop>& stops) {
    std::vector<double> colors, alphas, ratios;
    for (const GradientStop& s : stops) {
        colors.push_back(rgbOf(s.color));
        alphas.push_back(s.color.a / 255.0);
        ratios.push_back(s.ratio);
    }
    set(vm, o, "colors", Value::object(numbers(vm, colors)));
    set(vm, o, "alphas", Value::object(numbers(vm, alphas)));
    set(vm, o, "ratios", Value::object(numbers(vm, ratios)));
}

const char* bevelType(bool inner, bool onTop) {
    return onTop ? "full" : inner ? "inner" : "outer";
}

constexpr std::pair<DisplacementMapFilter::Mode, const char*> kDisplacementModes[] = {
    {DisplacementMapFilter::Mode::Wrap, "wrap"},
    {DisplacementMapFilter::Mode::Clamp, "clamp"},
    {DisplacementMapFilter::Mode::Ignore, "ignore"},
    {DisplacementMapFilter::Mode::Color, "color"},
};

const char* modeName(DisplacementMapFilter::Mode mode) {
    for (const auto& [m, name] : kDisplacementModes)
        if (m == mode) return name;
    return "wrap";
}

// Unknown names are the default, wrap.
DisplacementMapFilter::Mode modeOf(const std::string& name) {
    for (const auto& [m, n] : kDisplacementModes)
        if (name == n) return m;
    return DisplacementMapFilter::Mode::Wrap;
}

// A channel bit scripts give (BitmapDataChannel), bounded.
unsigned channelOf(double v) {
    return static_cast<unsigned>(std::isfinite(v) ? std::clamp(v, 0.0, 255.0) : 0.0);
}

}  // namespace

Value filterObject(Vm& vm, const Filter& filter) {
    return std::visit(
        [&](const auto& f) -> Value {
            using T = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<T, BlurFilter>) {
                Object* o = newFilter(vm, Kind::Blur);
                setN(vm, o, "blurX", f.blurX);
                setN(vm, o, "blurY", f.blurY);
                setN(vm, o, "quality", f.passes);
                return Value::object(o);
            } else if constexpr (std::is_same_v<T, DropShadowFilter>) {
                Object* o = newFilter(vm, Kind::DropShadow);
                setN(vm, o, "distance", f.distance);
                setN(vm, o, "angle", f.angle / kRadians);
                setN(vm, o, "color", rgbOf(f.color));
                setN(vm, o, "alpha", f.color.a / 255.0);
                setN(vm, o, "blurX", f.blurX);
                setN(vm, o, "blurY", f.blurY);
                setN(vm, o, "strength", f.strength);
                setN(vm, o, "quality", f.passes);
                setB(vm, o, "inner", f.inner);
                setB(vm, o, "knockout", f.knockout);
                setB(vm, o, "hideObject", !f.compositeSource);
                return Value::object(o);
            } else if constexpr (std::is_same_v<T, GlowFilter>) {
                Object* o = newFilter(vm, Kind::Glow);
                setN(vm, o, "color", rgbOf(f.color));
                setN(vm, o, "alpha", f.color.a / 255.0);
                setN(vm, o, "blurX", f.blurX);
                setN(vm, o, "blurY", f.blurY);
                setN(vm, o, "strength", f.strength);
                setN(vm, o, "quality", f.passes);
                setB(vm, o, "inner", f.inner);
                setB(vm, o, "knockout", f.knockout);
                return Value::object(o);
            } else if constexpr (std::is_same_v<T, BevelFilter>) {
                Object* o = newFilter(vm, Kind::Bevel);
                setN(vm, o, "distance", f.distance);
                setN(vm, o, "angle", f.angle / kRadians);
                setN(vm, o, "highlightColor", rgbOf(f.highlightColor));
                setN(vm, o, "highlightAlpha", f.highlightColor.a / 255.0);
                setN(vm, o, "shadowColor", rgbOf(f.shadowColor));
                setN(vm, o, "shadowAlpha", f.shadowColor.a / 255.0);
                setN(vm, o, "blurX", f.blurX);
                setN(vm, o, "blurY", f.blurY);
                setN(vm, o, "strength", f.strength);
                setN(vm, o, "quality", f.passes);
                set(vm, o, "type", Value::string(vm.intern(bevelType(f.inner, f.onTop))));
                setB(vm, o, "knockout", f.knockout);
                return Value::object(o);
            } else if constexpr (std::is_same_v<T, GradientFilter>) {
                Object* o = newFilter(vm, f.bevel ? Kind::GradientBevel : Kind::GradientGlow);
                setN(vm, o, "distance", f.distance);
                setN(vm, o, "angle", f.angle / kRadians);
                gradientArrays(vm, o, f.stops);
                setN(vm, o, "blurX", f.blurX);
                setN(vm, o, "blurY", f.blurY);
                setN(vm, o, "strength", f.strength);
                setN(vm, o, "quality", f.passes);
                set(vm, o, "type", Value::string(vm.intern(bevelType(f.inner, f.onTop))));
                setB(vm, o, "knockout", f.knockout);
                return Value::object(o);
            } else if constexpr (std::is_same_v<T, ColorMatrixFilter>) {
                Object* o = newFilter(vm, Kind::ColorMatrix);
                set(vm, o, "matrix",
                    Value::object(
                        numbers(vm, std::vector<double>(f.matrix.begin(), f.matrix.end()))));
                return Value::object(o);
            } else if constexpr (std::is_same_v<T, ConvolutionFilter>) {
                Object* o = newFilter(vm, Kind::Convolution);
                setN(vm, o, "matrixX", f.columns);
                setN(vm, o, "matrixY", f.rows);
                set(vm, o, "matrix",
                    Value::object(
                        numbers(vm, std::vector<double>(f.matrix.begin(), f.matrix.end()))));
                setN(vm, o, "divisor", f.divisor);
                setN(vm, o, "bias", f.bias);
                setB(vm, o, "preserveAlpha", f.preserveAlpha);
                setB(vm, o, "clamp", f.clamp);
                setN(vm, o, "color", rgbOf(f.defaultColor));
                setN(vm, o, "alpha", f.defaultColor.a / 255.0);
                return Value::object(o);
            } else if constexpr (std::is_same_v<T, DisplacementMapFilter>) {
                Object* o = newFilter(vm, Kind::DisplacementMap);
                set(vm, o, "mapBitmap", bitmapDataOfMap(vm, f.map.get()));
                set(vm, o, "mapPoint", makePoint(vm, f.mapX, f.mapY));
                setN(vm, o, "componentX", f.componentX);
                setN(vm, o, "componentY", f.componentY);
                setN(vm, o, "scaleX", f.scaleX);
                setN(vm, o, "scaleY", f.scaleY);
                set(vm, o, "mode", Value::string(vm.intern(modeName(f.mode))));
                setN(vm, o, "color", rgbOf(f.color));
                setN(vm, o, "alpha", f.color.a / 255.0);
                return Value::object(o);
            } else {
                return Value();
            }
        },
        filter);
}

std::optional<Filter> filterOf(Vm& vm, const Value& v) {
    Object* object = v.objectOrNull();
    if (!object) return {};
    const ClassSpec* spec = nullptr;
    for (const ClassSpec& c : classes()) {
        if (Object* ctor = classValue(vm, c.name).objectOrNull(); ctor && vm.instanceOf(v, ctor))
            spec = &c;
    }
    if (!spec) return {};
    auto n = [&](const char* name, double fallback) { return num(vm, v, name, fallback); };
    auto b = [&](const char* name) { return vm.toBoolean(vm.getMember(v, name)); };
    const double angle = n("angle", 45) * kRadians;
    switch (spec->kind) {
        case Kind::Blur:
            return BlurFilter{blur(n("blurX", 4)), blur(n("blurY", 4)), passes(n("quality", 1))};
        case Kind::DropShadow: {
            DropShadowFilter f;
            f.color = colorOf(n("color", 0), n("alpha", 1));
            f.blurX = blur(n("blurX", 4));
            f.blurY = blur(n("blurY", 4));
            f.angle = angle;
            f.distance = std::clamp(n("distance", 4), -32768.0, 32767.0);
            f.strength = std::clamp(n("strength", 1), 0.0, 255.0);
            f.inner = b("inner");
            f.knockout = b("knockout");
            f.compositeSource = !b("hideObject");
            f.passes = passes(n("quality", 1));
            return f;
        }
        case Kind::Glow: {
            GlowFilter f;
            f.color = colorOf(n("color", 0xFF0000), n("alpha", 1));
            f.blurX = blur(n("blurX", 6));
            f.blurY = blur(n("blurY", 6));
            f.strength = std::clamp(n("strength", 2), 0.0, 255.0);
            f.inner = b("inner");
            f.knockout = b("knockout");
            f.compositeSource = true;
            f.passes = passes(n("quality", 1));
            return f;
        }
        case Kind::Bevel: {
            BevelFilter f;
            f.highlightColor = colorOf(n("highlightColor", 0xFFFFFF), n("highlightAlpha", 1));
            f.shadowColor = colorOf(n("shadowColor", 0), n("shadowAlpha", 1));
            f.blurX = blur(n("blurX", 4));
            f.blurY = blur(n("blurY", 4));
            f.angle = angle;
            f.distance = std::clamp(n("distance", 4), -32768.0, 32767.0);
            f.strength = std::clamp(n("strength", 1), 0.0, 255.0);
            const std::string type = vm.toStdString(vm.getMember(v, "type"));
            f.inner = type != "outer";
            f.onTop = type == "full";
            f.knockout = b("knockout");
            f.compositeSource = true;
            f.passes = passes(n("quality", 1));
            return f;
        }
        case Kind::GradientGlow:
        case Kind::GradientBevel: {
            GradientFilter f;
            f.bevel = spec->kind == Kind::GradientBevel;
            const auto colors = arrayNumbers(vm, vm.getMember(v, "colors"), 16);
            const auto alphas = arrayNumbers(vm, vm.getMember(v, "alphas"), 16);
            const auto ratios = arrayNumbers(vm, vm.getMember(v, "ratios"), 16);
            for (std::size_t i = 0; i < std::min({colors.size(), alphas.size(), ratios.size()});
                 ++i) {
                const double r = std::isfinite(ratios[i]) ? std::clamp(ratios[i], 0.0, 255.0) : 0;
                f.stops.push_back({static_cast<std::uint8_t>(r), colorOf(colors[i], alphas[i])});
            }
            f.blurX = blur(n("blurX", 4));
            f.blurY = blur(n("blurY", 4));
            f.angle = angle;
            f.distance = std::clamp(n("distance", 4), -32768.0, 32767.0);
            f.strength = std::clamp(n("strength", 1), 0.0, 255.0);
            const std::string type = vm.toStdString(vm.getMember(v, "type"));
            f.inner = type != "outer";
            f.onTop = type == "full";
            f.knockout = b("knockout");
            f.compositeSource = true;
            f.passes = passes(n("quality", 1));
            return f;
        }
        case Kind::ColorMatrix: {
            ColorMatrixFilter f;
            const auto m = arrayNumbers(vm, vm.getMember(v, "matrix"), 20);
            f.matrix = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
            for (std::size_t i = 0; i < m.size(); ++i)
                f.matrix[i] = std::isfinite(m[i]) ? static_cast<float>(m[i]) : 0.0f;
            return f;
        }
        case Kind::Convolution: {
            ConvolutionFilter f;
            f.columns = static_cast<int>(std::clamp(n("matrixX", 0), 0.0, 255.0));
            f.rows = static_cast<int>(std::clamp(n("matrixY", 0), 0.0, 255.0));
            const auto m = arrayNumbers(vm, vm.getMember(v, "matrix"),
                                        static_cast<std::size_t>(f.columns * f.rows));
            f.matrix.assign(static_cast<std::size_t>(f.columns * f.rows), 0.0f);
            for (std::size_t i = 0; i < m.size(); ++i)
                f.matrix[i] = std::isfinite(m[i]) ? static_cast<float>(m[i]) : 0.0f;
            f.divisor = static_cast<float>(n("divisor", 1));
            f.bias = static_cast<float>(n("bias", 0));
            f.preserveAlpha = b("preserveAlpha");
            f.clamp = b("clamp");
            f.defaultColor = colorOf(n("color", 0), n("alpha", 0));
            return f;
        }
        case Kind::DisplacementMap: {
            DisplacementMapFilter f;
            f.map = filterMapOf(vm.getMember(v, "mapBitmap"));
            const Value point = vm.getMember(v, "mapPoint");
            if (point.objectOrNull()) {
                f.mapX = std::clamp(numberMember(vm, point, "x", 0), -1e6, 1e6);
                f.mapY = std::clamp(numberMember(vm, point, "y", 0), -1e6, 1e6);
            }
            f.componentX = channelOf(n("componentX", 0));
            f.componentY = channelOf(n("componentY", 0));
            f.scaleX = std::clamp(n("scaleX", 0), -65535.0, 65535.0);
            f.scaleY = std::clamp(n("scaleY", 0), -65535.0, 65535.0);
            f.mode = modeOf(vm.toStdString(vm.getMember(v, "mode")));
            f.color = colorOf(n("color", 0), n("alpha", 0));
            return f;
        }
    }
    return {};
}

void installFilters(Vm& vm) {
    for (const ClassSpec& c : classes()) {
        NativeClass cls(vm, std::string("flash.filters.") + c.name, construct);
        cls.method("clone", clone);
    }
}

}  // namespace swf::script
