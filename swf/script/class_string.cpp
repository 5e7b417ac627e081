// String: the methods count UTF-16 code units, as scripts do.

#include <cmath>

#include "swf/script/builtins.h"
#include "swf/script/native_args.h"
#include "swf/script/unicode.h"

namespace swf::script {

namespace {

String* thisString(Vm& vm, const CallArgs& a) {
    if (Object* o = a.thisObject(); o && o->objectClass() == ObjectClass::String) {
        return vm.toString(static_cast<PrimitiveObject*>(o)->value);
    }
    return vm.toString(a.thisValue);
}

std::u16string units(Vm& vm, const CallArgs& a) {
    return toUtf16(thisString(vm, a)->view());
}

Value text(Vm& vm, std::u16string_view u) {
    return Value::string(vm.newString(fromUtf16(u)));
}

Value stringConstructor(Vm& vm, const CallArgs& a) {
    String* s = a.count() > 0 ? vm.toString(a[0]) : vm.emptyString();
    if (a.construct) {
        Object* proto = a.thisObject() ? a.thisObject()->proto() : vm.prototypes().string;
        return Value::object(
            vm.make<PrimitiveObject>(proto, ObjectClass::String, Value::string(s)));
    }
    return Value::string(s);
}

Value toStringMethod(Vm& vm, const CallArgs& a) {
    return Value::string(thisString(vm, a));
}

Value charAt(Vm& vm, const CallArgs& a) {
    const std::u16string u = units(vm, a);
    const double i = integerOf(numberArg(vm, a, 0, 0));
    if (i < 0 || i >= static_cast<double>(u.size())) return Value::string(vm.emptyString());
    return text(vm, std::u16string_view(u).substr(static_cast<std::size_t>(i), 1));
}

Value charCodeAt(Vm& vm, const CallArgs& a) {
    const std::u16string u = units(vm, a);
    const double i = integerOf(numberArg(vm, a, 0, 0));
    if (i < 0 || i >= static_cast<double>(u.size())) return Value::number(std::nan(""));
    return Value::number(u[static_cast<std::size_t>(i)]);
}

Value concat(Vm& vm, const CallArgs& a) {
    std::string out = thisString(vm, a)->text();
    for (const Value& v : a.args) out += vm.toString(v)->view();
    return Value::string(vm.newString(std::move(out)));
}

Value indexOf(Vm& vm, const CallArgs& a) {
    const std::u16string u = units(vm, a);
    const std::u16string needle = toUtf16(stringArg(vm, a, 0));
    const std::size_t from = clampIndex(numberArg(vm, a, 1, 0), u.size(), false);
    const std::size_t at = u.find(needle, from);
    return Value::number(at == std::u16string::npos ? -1 : static_cast<double>(at));
}

Value lastIndexOf(Vm& vm, const CallArgs& a) {
    const std::u16string u = units(vm, a);
    const std::u16string needle = toUtf16(stringArg(vm, a, 0));
    std::size_t from = std::u16string::npos;
    if (a.count() > 1) {
        const double d = integerOf(numberArg(vm, a, 1, 0));
        if (d < 0) return Value::number(-1);
        from = static_cast<std::size_t>(std::min(d, 4294967295.0));
    }
    const std::size_t at = u.rfind(needle, from);
    return Value::number(at == std::u16string::npos ? -1 : static_cast<double>(at));
}

Value slice(Vm& vm, const CallArgs& a) {
    const std::u16string u = units(vm, a);
    const std::size_t start = clampIndex(numberArg(vm, a, 0, 0), u.size(), true);
    const std::size_t end =
        clampIndex(numberArg(vm, a, 1, static_cast<double>(u.size())), u.size(), true);
    if (end <= start) return Value::string(vm.emptyString());
    return text(vm, std::u16string_view(u).substr(start, end - start));
}

Value substring(Vm& vm, const CallArgs& a) {
    const std::u16string u = units(vm, a);
    std::size_t start = clampIndex(numberArg(vm, a, 0, 0), u.size(), false);
    std::size_t end =
        clampIndex(numberArg(vm, a, 1, static_cast<double>(u.size())), u.size(), false);
    if (start > end) std::swap(start, end);
    return text(vm, std::u16string_view(u).substr(start, end - start));
}

Value substr(Vm& vm, const CallArgs& a) {
    const std::u16string u = units(vm, a);
    const std::size_t start = clampIndex(numberArg(vm, a, 0, 0), u.size(), true);
    double count = numberArg(vm, a, 1, static_cast<double>(u.size()));
    count = integerOf(count);
    if (count <= 0) return Value::string(vm.emptyString());
    const std::size_t n = static_cast<std::size_t>(std::min(count, static_cast<double>(u.size())));
    return text(vm, std::u16string_view(u).substr(start, n));
}

Value split(Vm& vm, const CallArgs& a) {
    const std::u16string u = units(vm, a);
    ArrayObject* out = vm.newArray();
    Vm::Rooted keep(vm, Value::object(out));
    double limit = numberArg(vm, a, 1, 4294967295.0);
    if (!(limit >= 0)) limit = 4294967295.0;
    if (a.count() == 0 || a[0].isUndefined()) {
        out->push(vm, Value::string(thisString(vm, a)));
        return Value::object(out);
    }
    const std::u16string sep = toUtf16(stringArg(vm, a, 0));
    auto add = [&](std::u16string_view part) {
        if (out->length() < limit) out->push(vm, text(vm, part));
    };
    if (sep.empty()) {
        for (std::size_t i = 0; i < u.size() && out->length() < limit; ++i) {
            add(std::u16string_view(u).substr(i, 1));
        }
        return Value::object(out);
    }
    std::size_t start = 0;
    while (out->length() < limit) {
        const std::size_t at = u.find(sep, start);
        if (at == std::u16string::npos) {
            add(std::u16string_view(u).substr(start));
            break;
        }
        add(std::u16string_view(u).substr(start, at - start));
        start = at + sep.size();
    }
    return Value::object(out);
}

char16_t lower(char16_t c) {
    if (c >= 'A' && c <= 'Z') return static_cast<char16_t>(c + 32);
    if ((c >= 0xc0 && c <= 0xde && c != 0xd7) || (c >= 0x391 && c <= 0x3ab && c != 0x3a2) ||
        (c >= 0x410 && c <= 0x42f))
        return static_cast<char16_t>(c + 32);
    if (c >= 0x400 && c <= 0x40f) return static_cast<char16_t>(c + 80);
    if (c >= 0x100 && c <= 0x17f && c % 2 == 0 && c != 0x130 && c != 0x138)
        return static_cast<char16_t>(c + 1);
    return c;
}

char16_t upper(char16_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<char16_t>(c - 32);
    if ((c >= 0xe0 && c <= 0xfe && c != 0xf7) || (c >= 0x3b1 && c <= 0x3cb && c != 0x3c2) ||
        (c >= 0x430 && c <= 0x44f))
        return static_cast<char16_t>(c - 32);
    if (c >= 0x450 && c <= 0x45f) return static_cast<char16_t>(c - 80);
    if (c >= 0x101 && c <= 0x17f && c % 2 == 1 && c != 0x131 && c != 0x149)
        return static_cast<char16_t>(c - 1);
    return c;
}

Value toLowerCase(Vm& vm, const CallArgs& a) {
    std::u16string u = units(vm, a);
    for (char16_t& c : u) c = lower(c);
    return text(vm, u);
}

Value toUpperCase(Vm& vm, const CallArgs& a) {
    std::u16string u = units(vm, a);
    for (char16_t& c : u) c = upper(c);
    return text(vm, u);
}

Value fromCharCode(Vm& vm, const CallArgs& a) {
    std::u16string u;
    for (const Value& v : a.args) {
        const double d = integerOf(vm.toNumber(v));
        u.push_back(static_cast<char16_t>(static_cast<std::uint32_t>(toInt32(d)) & 0xffff));
    }
    return text(vm, u);
}

}  // namespace

void installString(Vm& vm) {
    vm.prototypes().string = vm.make<PrimitiveObject>(vm.prototypes().object, ObjectClass::String,
                                                      Value::string(vm.emptyString()));
    NativeClass c(vm, "String", stringConstructor, vm.prototypes().string);
    c.method("toString", toStringMethod)
        .method("valueOf", toStringMethod)
        .method("charAt", charAt, 1)
        .method("charCodeAt", charCodeAt, 1)
        .method("concat", concat, 1)
        .method("indexOf", indexOf, 1)
        .method("lastIndexOf", lastIndexOf, 1)
        .method("slice", slice, 2)
        .method("substring", substring, 2)
        .method("substr", substr, 2)
        .method("split", split, 2)
        .method("toLowerCase", toLowerCase)
        .method("toUpperCase", toUpperCase)
        .staticMethod("fromCharCode", fromCharCode, 1);
}

}  // namespace swf::script
