// TextFormat: a plain object of character and paragraph fields, each null until set, and
// getTextExtent measuring a text in the format.

#include <cmath>

#include "swf/player/text_field.h"
#include "swf/script/builtins.h"
#include "swf/script/native_args.h"
#include "swf/script/text_format_values.h"

namespace swf::script {

namespace {

// The constructor's arguments in order.
constexpr const char* kArgumentOrder[] = {"font",        "size",   "color",  "bold",  "italic",
                                          "underline",   "url",    "target", "align", "leftMargin",
                                          "rightMargin", "indent", "leading"};
constexpr const char* kAllFields[] = {
    "font",    "size",        "color",  "bold",       "italic",        "underline",
    "url",     "target",      "align",  "leftMargin", "rightMargin",   "indent",
    "leading", "blockIndent", "bullet", "tabStops",   "letterSpacing", "kerning"};

const char* alignName(TextAlign a) {
    switch (a) {
        case TextAlign::Right:
            return "right";
        case TextAlign::Center:
            return "center";
        case TextAlign::Justify:
            return "justify";
        default:
            return "left";
    }
}

Object* textFormatPrototype(Vm& vm) {
    const Value ctor = vm.getMember(Value::object(vm.global()), vm.intern("TextFormat"));
    return vm.getMember(ctor, vm.names().prototype).objectOrNull();
}

Value textFormatConstructor(Vm& vm, const CallArgs& a) {
    Object* self = a.thisValue.objectOrNull();
    if (!self) return Value();
    for (const char* name : kAllFields) vm.setMember(self, vm.intern(name), Value::null());
    for (std::size_t i = 0; i < std::size(kArgumentOrder) && i < a.count(); ++i) {
        if (!a[i].isUndefined()) vm.setMember(self, vm.intern(kArgumentOrder[i]), a[i]);
    }
    return Value();
}

// getTextExtent(text, width): the text measured in this format (by font size, as the player
// estimates without a font engine), wrapped at `width` when given.
Value getTextExtent(Vm& vm, const CallArgs& a) {
    const TextFormatChange f = textFormatOf(vm, a.thisValue);
    const double size = f.size.value_or(240) / 20;
    const double letter = f.letterSpacing.value_or(0) / 20;
    const std::u16string text = utf8ToUtf16(stringArg(vm, a, 0));
    const double wrap = numberArg(vm, a, 1, 0);
    double widest = 0, line = 0;
    int lines = 1;
    for (const char16_t c : text) {
        if (c == u'\r' || c == u'\n') {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
            continue;
        }
        const double w = size * 0.5 + letter;
        if (wrap > 0 && line + w > wrap - 4 && line > 0) {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
        }
        line += w;
    }
    widest = std::max(widest, line);
    Object* out = vm.newObject();
    Vm::Rooted keep(vm, Value::object(out));
    const double ascent = std::round(size * 0.9), descent = std::round(size * 0.25);
    const double height = lines * (ascent + descent);
    vm.setMember(out, vm.intern("width"), Value::number(std::round(widest)));
    vm.setMember(out, vm.intern("height"), Value::number(height));
    vm.setMember(out, vm.intern("ascent"), Value::number(ascent));
    vm.setMember(out, vm.intern("descent"), Value::number(descent));
    vm.setMember(out, vm.intern("textFieldWidth"),
                 Value::number(wrap > 0 ? wrap : std::round(widest) + 4));
    vm.setMember(out, vm.intern("textFieldHeight"), Value::number(height + 4));
    return Value::object(out);
}

double finiteOr(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

Value textFormatObject(Vm& vm, const TextFormatChange& f) {
    Object* o = vm.newObject(textFormatPrototype(vm));
    Vm::Rooted keep(vm, Value::object(o));
    auto set = [&](const char* name, const Value& v) { vm.setMember(o, vm.intern(name), v); };
    auto text = [&](const char* name, const std::optional<std::string>& s) {
        set(name, s ? Value::string(vm.newString(*s)) : Value::null());
    };
    auto flag = [&](const char* name, const std::optional<bool>& b) {
        set(name, b ? Value::boolean(*b) : Value::null());
    };
    auto pixels = [&](const char* name, const std::optional<double>& d) {
        set(name, d ? Value::number(*d / 20) : Value::null());
    };
    text("font", f.font);
    pixels("size", f.size);
    set("color", f.color ? Value::number(*f.color) : Value::null());
    flag("bold", f.bold);
    flag("italic", f.italic);
    flag("underline", f.underline);
    text("url", f.url);
    text("target", f.target);
    set("align", f.align ? Value::string(vm.intern(alignName(*f.align))) : Value::null());
    pixels("leftMargin", f.leftMargin);
    pixels("rightMargin", f.rightMargin);
    pixels("indent", f.indent);
    pixels("leading", f.leading);
    pixels("blockIndent", f.blockIndent);
    flag("bullet", f.bullet);
    if (f.tabStops) {
        ArrayObject* stops = vm.newArray();
        Vm::Rooted keepStops(vm, Value::object(stops));
        for (const double t : *f.tabStops) stops->push(vm, Value::number(t / 20));
        set("tabStops", Value::object(stops));
    } else {
        set("tabStops", Value::null());
    }
    pixels("letterSpacing", f.letterSpacing);
    flag("kerning", f.kerning);
    return Value::object(o);
}

TextFormatChange textFormatOf(Vm& vm, const Value& object) {
    TextFormatChange f;
    if (!object.isObject()) return f;
    auto get = [&](const char* name) -> std::optional<Value> {
        const Value v = vm.getMember(object, vm.intern(name));
        if (v.isNullish()) return std::nullopt;
        return v;
    };
    auto pixels = [&](const char* name, double lo, double hi) -> std::optional<double> {
        if (auto v = get(name)) return std::clamp(finiteOr(vm.toNumber(*v), 0), lo, hi) * 20;
        return std::nullopt;
    };
    if (auto v = get("font")) f.font = vm.toStdString(*v);
    if (auto v = pixels("size", 0, 10000)) f.size = *v;
    if (auto v = get("color")) {
        const double c = finiteOr(vm.toNumber(*v), 0);
        f.color = static_cast<std::uint32_t>(static_cast<std::int64_t>(c) & 0xffffff);
    }
    if (auto v = get("bold")) f.bold = vm.toBoolean(*v);
    if (auto v = get("italic")) f.italic = vm.toBoolean(*v);
    if (auto v = get("underline")) f.underline = vm.toBoolean(*v);
    if (auto v = get("url")) f.url = vm.toStdString(*v);
    if (auto v = get("target")) f.target = vm.toStdString(*v);
    if (auto v = get("align")) {
        const std::string a = asciiLower(vm.toStdString(*v));
        if (a == "left") f.align = TextAlign::Left;
        if (a == "right") f.align = TextAlign::Right;
        if (a == "center") f.align = TextAlign::Center;
        if (a == "justify") f.align = TextAlign::Justify;
    }
    f.leftMargin = pixels("leftMargin", 0, 100000);
    f.rightMargin = pixels("rightMargin", 0, 100000);
    f.indent = pixels("indent", -100000, 100000);
    f.leading = pixels("leading", -100000, 100000);
    f.blockIndent = pixels("blockIndent", 0, 100000);
    if (auto v = get("bullet")) f.bullet = vm.toBoolean(*v);
    if (auto v = get("tabStops")) {
        if (ArrayObject* stops = asArray(*v)) {
            std::vector<double> list;
            const std::uint32_t n = std::min<std::uint32_t>(stops->length(), kMaxTabStops);
            for (std::uint32_t i = 0; i < n; ++i)
                list.push_back(
                    std::clamp(finiteOr(vm.toNumber(stops->get(vm, i)), 0), 0.0, 100000.0) * 20);
            f.tabStops = std::move(list);
        }
    }
    f.letterSpacing = pixels("letterSpacing", -1000, 1000);
    if (auto v = get("kerning")) f.kerning = vm.toBoolean(*v);
    return f;
}

void installTextFormat(Vm& vm) {
    NativeClass c(vm, "TextFormat", textFormatConstructor);
    c.method("getTextExtent", getTextExtent, 2);
}

}  // namespace swf::script
