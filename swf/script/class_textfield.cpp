// TextField: the script side of a text field on stage (swf/player/text_field.h). Its
// properties read and change the field's live text, formats and settings; sizes are pixels.

#include <cmath>

#include "swf/player/display_list.h"
#include "swf/player/movie_clip.h"
#include "swf/player/text_field.h"
#include "swf/script/builtins.h"
#include "swf/script/clip_ref.h"
#include "swf/script/native_args.h"
#include "swf/script/script_engine.h"
#include "swf/script/text_format_values.h"
#include "swf/script/unicode.h"

namespace swf::script {

namespace {

ClipRef* refOf(const Value& v) {
    Object* o = v.objectOrNull();
    ClipObject* c = o ? o->asClip() : nullptr;
    return c ? static_cast<ClipRef*>(c) : nullptr;
}

DisplayObject* instanceOf(const Value& v) {
    ClipRef* r = refOf(v);
    return r ? r->instance() : nullptr;
}

TextField* fieldOf(const Value& v) {
    DisplayObject* o = instanceOf(v);
    return o ? o->textField() : nullptr;
}

Value str(Vm& vm, std::string s) {
    return Value::string(vm.newString(std::move(s)));
}

// Getter and setter pairs over the field, made from small lambdas.
#define FIELD_GETTER(name, body)             \
    Value name(Vm& vm, const CallArgs& a) {  \
        (void)vm;                            \
        TextField* f = fieldOf(a.thisValue); \
        if (!f) return Value();              \
        body                                 \
    }
#define FIELD_SETTER(name, body)             \
    Value name(Vm& vm, const CallArgs& a) {  \
        (void)vm;                            \
        TextField* f = fieldOf(a.thisValue); \
        if (!f) return Value();              \
        body return Value();                 \
    }

FIELD_GETTER(getText, return str(vm, utf16ToUtf8(f->text()));)
FIELD_SETTER(setText, f->setText(toUtf16(vm.toStdString(a[0])));)
FIELD_GETTER(getHtmlText,
             return str(vm, f->settings().html ? f->htmlText() : utf16ToUtf8(f->text()));)
FIELD_SETTER(setHtmlText, {
    if (f->settings().html)
        f->setHtmlText(vm.toStdString(a[0]));
    else
        f->setText(toUtf16(vm.toStdString(a[0])));
})
FIELD_GETTER(getLength, return Value::number(static_cast<double>(f->length()));)
FIELD_GETTER(getTextWidth, return Value::number(std::round(f->metrics().textWidth / 20));)
FIELD_GETTER(getTextHeight, return Value::number(std::round(f->metrics().textHeight / 20));)

#define BOOL_PROPERTY(get, set, member)                              \
    FIELD_GETTER(get, return Value::boolean(f->settings().member);)  \
    FIELD_SETTER(set, {                                              \
        const bool b = vm.toBoolean(a[0]);                           \
        if (f->settings().member != b) f->editSettings().member = b; \
    })
BOOL_PROPERTY(getHtml, setHtml, html)
BOOL_PROPERTY(getMultiline, setMultiline, multiline)
BOOL_PROPERTY(getWordWrap, setWordWrap, wordWrap)
BOOL_PROPERTY(getPassword, setPassword, password)
BOOL_PROPERTY(getSelectable, setSelectable, selectable)
BOOL_PROPERTY(getBorder, setBorder, border)
BOOL_PROPERTY(getBackground, setBackground, background)
BOOL_PROPERTY(getEmbedFonts, setEmbedFonts, embedFonts)
BOOL_PROPERTY(getCondenseWhite, setCondenseWhite, condenseWhite)
BOOL_PROPERTY(getMouseWheelEnabled, setMouseWheelEnabled, mouseWheelEnabled)

std::uint32_t colorArg(Vm& vm, const Value& v) {
    const double d = vm.toNumber(v);
    return std::isfinite(d) ? static_cast<std::uint32_t>(static_cast<std::int64_t>(d) & 0xffffff)
                            : 0;
}

FIELD_GETTER(getBorderColor, return Value::number(f->settings().borderColor);)
FIELD_SETTER(setBorderColor, f->editSettings().borderColor = colorArg(vm, a[0]);)
FIELD_GETTER(getBackgroundColor, return Value::number(f->settings().backgroundColor);)
FIELD_SETTER(setBackgroundColor, f->editSettings().backgroundColor = colorArg(vm, a[0]);)
FIELD_GETTER(getTextColor, return Value::number(f->formatAt(0).color);)
// textColor colours all the text and what is typed after.
FIELD_SETTER(setTextColor, {
    TextFormatChange c;
    c.color = colorArg(vm, a[0]);
    f->applyFormat(0, f->length(), c);
    f->setNewTextFormat(c);
})

FIELD_GETTER(getType, return Value::string(vm.intern(f->settings().input ? "input" : "dynamic"));)
FIELD_SETTER(setType, {
    const std::string t = asciiLower(vm.toStdString(a[0]));
    if (t == "input" || t == "dynamic") f->editSettings().input = t == "input";
})
FIELD_GETTER(getAutoSize, {
    switch (f->settings().autoSize) {
        case TextAutoSize::Left:
            return Value::string(vm.intern("left"));
        case TextAutoSize::Center:
            return Value::string(vm.intern("center"));
        case TextAutoSize::Right:
            return Value::string(vm.intern("right"));
        default:
            return Value::string(vm.intern("none"));
    }
})
FIELD_SETTER(setAutoSize, {
    TextAutoSize s = TextAutoSize::None;
    if (a[0].isBoolean()) {
        s = a[0].asBoolean() ? TextAutoSize::Left : TextAutoSize::None;
    } else {
        const std::string v = asciiLower(vm.toStdString(a[0]));
        s = v == "left" || v == "true" ? TextAutoSize::Left
            : v == "center"            ? TextAutoSize::Center
            : v == "right"             ? TextAutoSize::Right
                                       : TextAutoSize::None;
    }
    if (s == f->settings().autoSize) return Value();
    // The field keeps the size it grew to when it stops growing.
    if (s == TextAutoSize::None) f->setBounds(f->bounds());
    f->editSettings().autoSize = s;
})
FIELD_GETTER(getMaxChars, {
    const std::size_t n = f->settings().maxChars;
    return n ? Value::number(static_cast<double>(n)) : Value::null();
})
FIELD_SETTER(setMaxChars, {
    const double n = a[0].isNullish() ? 0 : vm.toNumber(a[0]);
    f->editSettings().maxChars =
        std::isfinite(n) && n > 0 ? static_cast<std::size_t>(std::min(n, 1e9)) : 0;
})
FIELD_GETTER(getRestrict, {
    const std::u16string& r = f->settings().restrict;
    return r.empty() ? Value::null() : str(vm, utf16ToUtf8(r));
})
FIELD_SETTER(setRestrict, f->editSettings().restrict = a[0].isNullish()
                                                           ? std::u16string()
                                                           : toUtf16(vm.toStdString(a[0]));)
FIELD_GETTER(getAntiAliasType, return str(vm, f->settings().antiAliasType);)
FIELD_SETTER(setAntiAliasType, {
    const std::string t = asciiLower(vm.toStdString(a[0]));
    if (t == "normal" || t == "advanced") f->editSettings().antiAliasType = t;
})
FIELD_GETTER(getVariable, {
    const std::string& v = f->settings().variable;
    return v.empty() ? Value::null() : str(vm, v);
})
FIELD_SETTER(setVariable,
             f->editSettings().variable = a[0].isNullish() ? std::string() : vm.toStdString(a[0]);)

// A script that scrolls a field is heard by its onScroller, as typing and the wheel are.
void scrolled(const CallArgs& a) {
    ClipRef* r = refOf(a.thisValue);
    if (DisplayObject* o = r ? r->instance() : nullptr)
        r->engine().textEvent(*o, TextEvent::Scrolled);
}

FIELD_GETTER(getScroll, return Value::number(f->scroll());)
FIELD_SETTER(setScroll, {
    const double n = vm.toNumber(a[0]);
    if (std::isfinite(n) && f->setScroll(static_cast<int>(std::clamp(n, -1e9, 1e9)))) scrolled(a);
})
FIELD_GETTER(getMaxScroll, return Value::number(f->maxScroll());)
FIELD_GETTER(getBottomScroll, return Value::number(f->bottomScroll());)
FIELD_GETTER(getHScroll, return Value::number(std::round(f->hscroll() / 20));)
FIELD_SETTER(setHScroll, {
    if (f->setHScroll(vm.toNumber(a[0]) * 20)) scrolled(a);
})
FIELD_GETTER(getMaxHScroll, return Value::number(std::round(f->maxHScroll() / 20));)

// The range a call names: [begin, end) from its first arguments, clamped to the text.
std::pair<std::size_t, std::size_t> rangeOf(Vm& vm, const CallArgs& a, std::size_t count,
                                            const TextField& f) {
    const std::size_t n = f.length();
    auto index = [&](std::size_t i, std::size_t fallback) {
        if (i >= count || a[i].isUndefined()) return fallback;
        const double d = vm.toNumber(a[i]);
        if (!std::isfinite(d) || d < 0) return fallback;
        return static_cast<std::size_t>(std::min(d, double(n)));
    };
    if (count == 0) return {0, n};
    const std::size_t begin = index(0, 0);
    const std::size_t end = count >= 2 ? index(1, n) : std::min(begin + 1, n);
    return {begin, std::max(begin, end)};
}

Value getTextFormat(Vm& vm, const CallArgs& a) {
    TextField* f = fieldOf(a.thisValue);
    if (!f) return Value();
    const auto [begin, end] = rangeOf(vm, a, std::min<std::size_t>(a.count(), 2), *f);
    return textFormatObject(vm, f->commonFormat(begin, end));
}

// setTextFormat(format), setTextFormat(index, format), setTextFormat(begin, end, format).
Value setTextFormat(Vm& vm, const CallArgs& a) {
    TextField* f = fieldOf(a.thisValue);
    if (!f || a.count() == 0) return Value();
    const std::size_t formatAt = std::min<std::size_t>(a.count(), 3) - 1;
    const TextFormatChange change = textFormatOf(vm, a[formatAt]);
    const auto [begin, end] = rangeOf(vm, a, formatAt, *f);
    f->applyFormat(begin, end, change);
    return Value();
}

Value getNewTextFormat(Vm& vm, const CallArgs& a) {
    TextField* f = fieldOf(a.thisValue);
    return f ? textFormatObject(vm, TextFormatChange::of(f->newTextFormat())) : Value();
}

Value setNewTextFormat(Vm& vm, const CallArgs& a) {
    if (TextField* f = fieldOf(a.thisValue)) f->setNewTextFormat(textFormatOf(vm, a[0]));
    return Value();
}

// replaceSel(text): the selection (or the caret) gives way to the text, in the new-text
// format, and the caret goes after it.
Value replaceSel(Vm& vm, const CallArgs& a) {
    TextField* f = fieldOf(a.thisValue);
    if (!f) return Value();
    const std::size_t end = f->replace(f->selectionBegin(), f->selectionEnd(),
                                       toUtf16(stringArg(vm, a, 0)), f->newTextFormat());
    f->select(end, end);
    return Value();
}

Value replaceText(Vm& vm, const CallArgs& a) {
    TextField* f = fieldOf(a.thisValue);
    if (!f || a.count() < 3) return Value();
    const double b = vm.toNumber(a[0]), e = vm.toNumber(a[1]);
    if (!std::isfinite(b) || !std::isfinite(e) || b < 0 || e < b) return Value();
    const auto begin = static_cast<std::size_t>(std::min(b, double(f->length())));
    const auto end = static_cast<std::size_t>(std::min(e, double(f->length())));
    f->replace(begin, end, toUtf16(vm.toStdString(a[2])));
    return Value();
}

Value getDepth(Vm&, const CallArgs& a) {
    DisplayObject* o = instanceOf(a.thisValue);
    return o ? Value::number(o->depth - kScriptDepthOffset) : Value();
}

// The clip showing the image whose <img> tag has this id.
Value getImageReference(Vm& vm, const CallArgs& a) {
    ClipRef* r = refOf(a.thisValue);
    DisplayObject* o = r ? r->instance() : nullptr;
    TextField* f = o ? o->textField() : nullptr;
    if (!f || !o->clip() || a.count() == 0) return Value();
    const std::string id = vm.toStdString(a[0]);
    const std::vector<TextImage>& images = f->images();
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (images[i].id != id) continue;
        DisplayObject* holder = o->clip()->childAt(kScriptDepthOffset + static_cast<int>(i));
        return holder ? Value::object(r->engine().clipFor(*holder)) : Value();
    }
    return Value();
}

Value removeTextField(Vm&, const CallArgs& a) {
    DisplayObject* o = instanceOf(a.thisValue);
    if (!o || !o->parent() || !o->parent()->clip()) return Value();
    // Only fields a script made (at a script's depth) go.
    if (!o->placedByTimeline()) o->parent()->clip()->remove(*o);
    return Value();
}

// The device fonts the system has, as names; embedded fonts are not listed.
Value getFontList(Vm& vm, const CallArgs&) {
    ArrayObject* out = vm.newArray();
    Vm::Rooted keep(vm, Value::object(out));
    for (const char* name : {"_sans", "_serif", "_typewriter", "Arial", "Courier New",
                             "Times New Roman", "Verdana", "Georgia"})
        out->push(vm, Value::string(vm.intern(name)));
    return Value::object(out);
}

// Listeners (onChanged, onScroller) are the field's own, kept on its object.
ArrayObject* ownListeners(Vm& vm, const Value& self, bool make) {
    Object* o = self.objectOrNull();
    if (!o) return nullptr;
    String* name = vm.intern("_listeners");
    if (vm.hasOwnProperty(o, name)) return asArray(vm.getMember(self, name));
    if (!make) return nullptr;
    ArrayObject* list = vm.newArray();
    vm.defineOwn(o, name, Value::object(list), kDontEnum);
    return list;
}

Value addFieldListener(Vm& vm, const CallArgs& a) {
    ArrayObject* list = ownListeners(vm, a.thisValue, true);
    if (!list || !a[0].isObject()) return Value::boolean(false);
    std::vector<Value> all = list->toVector(vm);
    std::erase_if(all, [&](const Value& v) { return vm.strictEquals(v, a[0]); });
    all.push_back(a[0]);
    list->assign(vm, std::move(all));
    return Value::boolean(true);
}

Value removeFieldListener(Vm& vm, const CallArgs& a) {
    ArrayObject* list = ownListeners(vm, a.thisValue, false);
    if (!list) return Value::boolean(false);
    std::vector<Value> all = list->toVector(vm);
    const std::size_t before = all.size();
    std::erase_if(all, [&](const Value& v) { return vm.strictEquals(v, a[0]); });
    list->assign(vm, std::move(all));
    return Value::boolean(all.size() != before);
}

Value getStyleSheet(Vm& vm, const CallArgs& a) {
    Object* o = a.thisValue.objectOrNull();
    String* name = vm.intern("_styleSheetObject");
    return o && vm.hasOwnProperty(o, name) ? vm.getMember(a.thisValue, name) : Value();
}

Value setStyleSheet(Vm& vm, const CallArgs& a) {
    TextField* f = fieldOf(a.thisValue);
    Object* o = a.thisValue.objectOrNull();
    if (!f || !o) return Value();
    vm.defineOwn(o, vm.intern("_styleSheetObject"), a[0], kDontEnum);
    f->setStyleSheet(styleLookupOf(vm, a[0]));
    return Value();
}

Value textFieldConstructor(Vm&, const CallArgs& a) {
    return a.thisValue;
}

}  // namespace

void installStyleSheet(Vm& vm, Object* textFieldConstructor);

void installTextField(Vm& vm) {
    NativeClass c(vm, "TextField", textFieldConstructor);
    c.property("text", getText, setText)
        .property("htmlText", getHtmlText, setHtmlText)
        .property("html", getHtml, setHtml)
        .property("length", getLength)
        .property("textWidth", getTextWidth)
        .property("textHeight", getTextHeight)
        .property("multiline", getMultiline, setMultiline)
        .property("wordWrap", getWordWrap, setWordWrap)
        .property("password", getPassword, setPassword)
        .property("selectable", getSelectable, setSelectable)
        .property("border", getBorder, setBorder)
        .property("background", getBackground, setBackground)
        .property("borderColor", getBorderColor, setBorderColor)
        .property("backgroundColor", getBackgroundColor, setBackgroundColor)
        .property("textColor", getTextColor, setTextColor)
        .property("embedFonts", getEmbedFonts, setEmbedFonts)
        .property("condenseWhite", getCondenseWhite, setCondenseWhite)
        .property("mouseWheelEnabled", getMouseWheelEnabled, setMouseWheelEnabled)
        .property("type", getType, setType)
        .property("autoSize", getAutoSize, setAutoSize)
        .property("maxChars", getMaxChars, setMaxChars)
        .property("restrict", getRestrict, setRestrict)
        .property("antiAliasType", getAntiAliasType, setAntiAliasType)
        .property("variable", getVariable, setVariable)
        .property("scroll", getScroll, setScroll)
        .property("maxscroll", getMaxScroll)
        .property("bottomScroll", getBottomScroll)
        .property("hscroll", getHScroll, setHScroll)
        .property("maxhscroll", getMaxHScroll)
        .method("getTextFormat", getTextFormat, 2)
        .method("setTextFormat", setTextFormat, 3)
        .method("getNewTextFormat", getNewTextFormat)
        .method("setNewTextFormat", setNewTextFormat, 1)
        .method("replaceSel", replaceSel, 1)
        .method("replaceText", replaceText, 3)
        .method("getDepth", getDepth)
        .method("getImageReference", getImageReference, 1)
        .method("removeTextField", removeTextField)
        .staticMethod("getFontList", getFontList);
    c.method("addListener", addFieldListener, 1).method("removeListener", removeFieldListener, 1);
    c.property("styleSheet", getStyleSheet, setStyleSheet);
    installStyleSheet(vm, c.constructor());
}

}  // namespace swf::script
