// TextField.StyleSheet: named styles (CSS properties as objects) that a field applies to the
// tags and classes of its htmlText: setStyle, getStyle, getStyleNames, clear, parseCSS.

#include <cmath>
#include <map>

#include "swf/script/builtins.h"
#include "swf/script/native_args.h"
#include "swf/script/text_format_values.h"

namespace swf::script {

namespace {

constexpr std::size_t kMaxStyles = 1024;
constexpr std::size_t kMaxCss = 1 << 20;

Object* stylesOf(Vm& vm, const Value& sheet, bool make) {
    Object* o = sheet.objectOrNull();
    if (!o) return nullptr;
    String* name = vm.intern("_styles");
    if (vm.hasOwnProperty(o, name)) return vm.getMember(sheet, name).objectOrNull();
    if (!make) return nullptr;
    Object* styles = vm.newObject();
    vm.defineOwn(o, name, Value::object(styles), kDontEnum);
    return styles;
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

// "font-size" to "fontSize", as the classic player names CSS properties in its objects.
std::string camelCase(std::string_view css) {
    std::string out;
    bool upper = false;
    for (const char c : css) {
        if (c == '-') {
            upper = true;
            continue;
        }
        out.push_back(upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
        upper = false;
    }
    return out;
}

Value constructor(Vm&, const CallArgs& a) {
    return a.thisValue;
}

Value setStyle(Vm& vm, const CallArgs& a) {
    Object* styles = stylesOf(vm, a.thisValue, true);
    if (!styles) return Value();
    const std::string name = asciiLower(stringArg(vm, a, 0));
    if (a[1].isNullish()) {
        vm.deleteMember(styles, vm.intern(name));
        return Value();
    }
    if (!a[1].isObject() || vm.enumerate(styles).size() >= kMaxStyles) return Value();
    // A copy: changing the object later changes nothing.
    Object* copy = vm.newObject();
    Vm::Rooted keep(vm, Value::object(copy));
    for (String* key : vm.enumerate(a[1].asObject()))
        vm.setMember(copy, key, vm.getMember(a[1], key));
    vm.setMember(styles, vm.intern(name), Value::object(copy));
    return Value();
}

Value getStyle(Vm& vm, const CallArgs& a) {
    Object* styles = stylesOf(vm, a.thisValue, false);
    if (!styles) return Value::null();
    const Value style =
        vm.getMember(Value::object(styles), vm.intern(asciiLower(stringArg(vm, a, 0))));
    if (!style.isObject()) return Value::null();
    Object* copy = vm.newObject();
    Vm::Rooted keep(vm, Value::object(copy));
    for (String* key : vm.enumerate(style.asObject()))
        vm.setMember(copy, key, vm.getMember(style, key));
    return Value::object(copy);
}

Value getStyleNames(Vm& vm, const CallArgs& a) {
    ArrayObject* out = vm.newArray();
    Vm::Rooted keep(vm, Value::object(out));
    if (Object* styles = stylesOf(vm, a.thisValue, false))
        for (String* key : vm.enumerate(styles)) out->push(vm, Value::string(key));
    return Value::object(out);
}

Value clear(Vm& vm, const CallArgs& a) {
    if (Object* o = a.thisValue.objectOrNull())
        vm.defineOwn(o, vm.intern("_styles"), Value::object(vm.newObject()), kDontEnum);
    return Value();
}

// parseCSS: "sel, sel2 { prop: value; ... }" blocks; false when the text is not CSS.
Value parseCss(Vm& vm, const CallArgs& a) {
    std::string css = stringArg(vm, a, 0);
    if (css.size() > kMaxCss) return Value::boolean(false);
    Object* styles = stylesOf(vm, a.thisValue, true);
    if (!styles) return Value::boolean(false);
    std::size_t i = 0;
    while (i < css.size()) {
        const std::size_t open = css.find('{', i);
        if (open == std::string::npos) return Value::boolean(trimmed(css.substr(i)).empty());
        const std::size_t close = css.find('}', open);
        if (close == std::string::npos) return Value::boolean(false);
        Object* style = vm.newObject();
        Vm::Rooted keep(vm, Value::object(style));
        std::string_view body(css.data() + open + 1, close - open - 1);
        while (!body.empty()) {
            const std::size_t semi = body.find(';');
            const std::string_view decl = body.substr(0, semi);
            const std::size_t colon = decl.find(':');
            if (colon != std::string_view::npos) {
                const std::string key = camelCase(trimmed(decl.substr(0, colon)));
                const std::string value = trimmed(decl.substr(colon + 1));
                if (!key.empty())
                    vm.setMember(style, vm.intern(key), Value::string(vm.newString(value)));
            }
            if (semi == std::string_view::npos) break;
            body.remove_prefix(semi + 1);
        }
        std::string_view selectors(css.data() + i, open - i);
        while (true) {
            const std::size_t comma = selectors.find(',');
            const std::string sel = asciiLower(trimmed(selectors.substr(0, comma)));
            if (!sel.empty() && vm.enumerate(styles).size() < kMaxStyles)
                vm.setMember(styles, vm.intern(sel), Value::object(style));
            if (comma == std::string_view::npos) break;
            selectors.remove_prefix(comma + 1);
        }
        i = close + 1;
    }
    return Value::boolean(true);
}

double cssNumber(const std::string& s) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    return end == s.c_str() || !std::isfinite(v) ? std::nan("") : v;
}

// A CSS style object as a format.
TextFormatChange formatOfStyle(Vm& vm, const Value& style) {
    TextFormatChange f;
    auto get = [&](const char* name) -> std::optional<std::string> {
        const Value v = vm.getMember(style, vm.intern(name));
        if (v.isNullish()) return std::nullopt;
        return trimmed(vm.toStdString(v));
    };
    auto pixels = [&](const char* name) -> std::optional<double> {
        if (auto v = get(name)) {
            const double d = cssNumber(*v);
            if (std::isfinite(d)) return std::clamp(d, -100000.0, 100000.0) * 20;
        }
        return std::nullopt;
    };
    if (auto v = get("color")) {
        std::string c = *v;
        if (!c.empty() && c.front() == '#') c.erase(0, 1);
        char* end = nullptr;
        const unsigned long rgb = std::strtoul(c.c_str(), &end, 16);
        if (end != c.c_str()) f.color = static_cast<std::uint32_t>(rgb & 0xffffff);
    }
    if (auto v = get("fontFamily")) {
        std::string face = v->substr(0, v->find(','));
        std::erase(face, '"');
        std::erase(face, '\'');
        f.font = trimmed(face);
    }
    if (auto v = pixels("fontSize")) f.size = std::max(0.0, *v);
    if (auto v = get("fontWeight")) f.bold = asciiLower(*v) == "bold";
    if (auto v = get("fontStyle")) f.italic = asciiLower(*v) == "italic";
    if (auto v = get("textDecoration")) f.underline = asciiLower(*v) == "underline";
    if (auto v = get("textAlign")) {
        const std::string al = asciiLower(*v);
        if (al == "left") f.align = TextAlign::Left;
        if (al == "right") f.align = TextAlign::Right;
        if (al == "center") f.align = TextAlign::Center;
        if (al == "justify") f.align = TextAlign::Justify;
    }
    f.leftMargin = pixels("marginLeft");
    f.rightMargin = pixels("marginRight");
    f.indent = pixels("textIndent");
    f.letterSpacing = pixels("letterSpacing");
    f.leading = pixels("leading");
    if (auto v = get("kerning")) f.kerning = asciiLower(*v) == "true";
    return f;
}

}  // namespace

TextField::StyleLookup styleLookupOf(Vm& vm, const Value& sheet) {
    Object* styles = stylesOf(vm, sheet, false);
    if (!styles) return {};
    auto formats = std::make_shared<std::map<std::string, TextFormatChange>>();
    for (String* key : vm.enumerate(styles))
        (*formats)[key->text()] = formatOfStyle(vm, vm.getMember(Value::object(styles), key));
    return [formats](std::string_view selector) -> std::optional<TextFormatChange> {
        auto it = formats->find(std::string(selector));
        if (it == formats->end()) return std::nullopt;
        return it->second;
    };
}

void installStyleSheet(Vm& vm, Object* textField) {
    NativeClass c(vm, "TextField.StyleSheet", constructor);
    c.method("setStyle", setStyle, 2)
        .method("getStyle", getStyle, 1)
        .method("getStyleNames", getStyleNames)
        .method("clear", clear)
        .method("parseCSS", parseCss, 1);
    (void)textField;
}

}  // namespace swf::script
