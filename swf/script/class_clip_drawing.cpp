// MovieClip's drawing methods: what they draw goes into the clip's Drawing (swf/player), in
// twips; the renderer shows it under the clip's children.

#include <algorithm>
#include <cmath>

#include "swf/player/display_list.h"
#include "swf/script/builtins.h"
#include "swf/script/clip_ref.h"
#include "swf/script/gradient_matrix.h"
#include "swf/script/native_args.h"

namespace swf::script {

namespace {

// Gradients hold at most this many colours (the format's limit for DefineShape4).
constexpr std::uint32_t kMaxGradientStops = 15;

Drawing* drawingOf(const CallArgs& a) {
    Object* o = a.thisObject();
    ClipObject* c = o ? o->asClip() : nullptr;
    DisplayObject* instance = c ? static_cast<ClipRef*>(c)->instance() : nullptr;
    if (!instance || !instance->clip()) return nullptr;
    return &instance->editDrawing();
}

double pixelsToTwips(double v) {
    return v * 20;
}

// 0..100 as the format's 0..255.
std::uint8_t alphaByte(double percent) {
    if (std::isnan(percent)) percent = 100;
    return static_cast<std::uint8_t>(std::round(std::clamp(percent, 0.0, 100.0) * 2.55));
}

Rgba colorOf(Vm& vm, const Value& rgb, std::uint8_t alpha) {
    const auto c = static_cast<std::uint32_t>(toInt32(vm.toNumber(rgb)));
    return Rgba{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                static_cast<std::uint8_t>(c), alpha};
}

Value element(Vm& vm, ArrayObject* array, std::uint32_t i) {
    return array->get(vm, i);
}

// The gradient arguments as beginGradientFill and lineGradientStyle take them: type, colours,
// alphas, ratios, matrix, spread, interpolation, focal point. Nothing when they make no
// gradient.
std::optional<FillStyle> gradientFill(Vm& vm, const CallArgs& a) {
    const std::string type = stringArg(vm, a, 0);
    ArrayObject* colors = asArray(a[1]);
    ArrayObject* alphas = asArray(a[2]);
    ArrayObject* ratios = asArray(a[3]);
    if ((type != "linear" && type != "radial") || !colors || !alphas || !ratios) return {};
    const std::uint32_t count = std::min({colors->length(), alphas->length(), ratios->length()});
    if (count == 0) return {};
    const auto matrix = gradientMatrix(vm, a[4]);
    if (!matrix) return {};
    FillStyle fill;
    fill.type = type == "linear" ? FillType::LinearGradient : FillType::RadialGradient;
    fill.matrix = *matrix;
    for (std::uint32_t i = 0; i < std::min(count, kMaxGradientStops); ++i) {
        const double ratio = vm.toNumber(element(vm, ratios, i));
        GradientStop stop;
        stop.ratio =
            static_cast<std::uint8_t>(std::isnan(ratio) ? 0 : std::clamp(ratio, 0.0, 255.0));
        stop.color =
            colorOf(vm, element(vm, colors, i), alphaByte(vm.toNumber(element(vm, alphas, i))));
        fill.gradient.stops.push_back(stop);
    }
    const std::string spread = stringArg(vm, a, 5);
    fill.gradient.spread = spread == "reflect"  ? SpreadMode::Reflect
                           : spread == "repeat" ? SpreadMode::Repeat
                                                : SpreadMode::Pad;
    fill.gradient.interpolation =
        stringArg(vm, a, 6) == "linearRGB" ? InterpolationMode::Linear : InterpolationMode::Normal;
    const double focal = numberArg(vm, a, 7, 0);
    if (fill.type == FillType::RadialGradient && std::isfinite(focal) && focal != 0) {
        fill.type = FillType::FocalGradient;
        fill.gradient.focalPoint = std::clamp(focal, -1.0, 1.0);
    }
    return fill;
}

Value clearMethod(Vm&, const CallArgs& a) {
    if (Drawing* d = drawingOf(a)) d->clear();
    return Value();
}

// beginFill(rgb, alpha): without a colour, no fill.
Value beginFill(Vm& vm, const CallArgs& a) {
    Drawing* d = drawingOf(a);
    if (!d) return Value();
    if (a[0].isUndefined()) {
        d->endFill();
        return Value();
    }
    FillStyle fill;
    fill.color = colorOf(vm, a[0], alphaByte(numberArg(vm, a, 1, 100)));
    d->beginFill(fill);
    return Value();
}

Value beginGradientFill(Vm& vm, const CallArgs& a) {
    Drawing* d = drawingOf(a);
    if (!d) return Value();
    if (auto fill = gradientFill(vm, a)) {
        d->beginFill(*fill);
    } else {
        d->endFill();
    }
    return Value();
}

Value endFill(Vm&, const CallArgs& a) {
    if (Drawing* d = drawingOf(a)) d->endFill();
    return Value();
}

// lineStyle(thickness, rgb, alpha, pixelHinting, noScale, capsStyle, jointStyle, miterLimit):
// without a thickness, no line; thickness 0 is a hairline.
Value lineStyle(Vm& vm, const CallArgs& a) {
    Drawing* d = drawingOf(a);
    if (!d) return Value();
    const double thickness = numberArg(vm, a, 0, std::nan(""));
    if (std::isnan(thickness)) {
        d->setLine(std::nullopt);
        return Value();
    }
    LineStyle line;
    line.width =
        static_cast<std::uint16_t>(std::round(pixelsToTwips(std::clamp(thickness, 0.0, 255.0))));
    line.color = colorOf(vm, a[1], alphaByte(numberArg(vm, a, 2, 100)));
    line.pixelHinting = a.count() > 3 && vm.toBoolean(a[3]);
    const std::string scale = stringArg(vm, a, 4);
    line.noHScale = scale == "none" || scale == "horizontal";
    line.noVScale = scale == "none" || scale == "vertical";
    const std::string caps = stringArg(vm, a, 5);
    line.startCap = line.endCap = caps == "none"     ? CapStyle::None
                                  : caps == "square" ? CapStyle::Square
                                                     : CapStyle::Round;
    const std::string joint = stringArg(vm, a, 6);
    line.join = joint == "miter"   ? JoinStyle::Miter
                : joint == "bevel" ? JoinStyle::Bevel
                                   : JoinStyle::Round;
    const double miter = numberArg(vm, a, 7, 3);
    line.miterLimit = std::isnan(miter) ? 3 : std::clamp(miter, 1.0, 255.0);
    d->setLine(line);
    return Value();
}

Value lineGradientStyle(Vm& vm, const CallArgs& a) {
    Drawing* d = drawingOf(a);
    if (!d) return Value();
    if (auto fill = gradientFill(vm, a)) d->setLineFill(*fill);
    return Value();
}

Value moveTo(Vm& vm, const CallArgs& a) {
    Drawing* d = drawingOf(a);
    if (!d || a.count() < 2) return Value();
    d->moveTo(pixelsToTwips(vm.toNumber(a[0])), pixelsToTwips(vm.toNumber(a[1])));
    return Value();
}

Value lineTo(Vm& vm, const CallArgs& a) {
    Drawing* d = drawingOf(a);
    if (!d || a.count() < 2) return Value();
    d->lineTo(pixelsToTwips(vm.toNumber(a[0])), pixelsToTwips(vm.toNumber(a[1])));
    return Value();
}

Value curveTo(Vm& vm, const CallArgs& a) {
    Drawing* d = drawingOf(a);
    if (!d || a.count() < 4) return Value();
    d->curveTo(pixelsToTwips(vm.toNumber(a[0])), pixelsToTwips(vm.toNumber(a[1])),
               pixelsToTwips(vm.toNumber(a[2])), pixelsToTwips(vm.toNumber(a[3])));
    return Value();
}

}  // namespace

void installClipDrawing(NativeClass& movieClip) {
    movieClip.method("clear", clearMethod)
        .method("beginFill", beginFill, 2)
        .method("beginGradientFill", beginGradientFill, 8)
        .method("endFill", endFill)
        .method("lineStyle", lineStyle, 8)
        .method("lineGradientStyle", lineGradientStyle, 8)
        .method("moveTo", moveTo, 2)
        .method("lineTo", lineTo, 2)
        .method("curveTo", curveTo, 4);
}

}  // namespace swf::script
