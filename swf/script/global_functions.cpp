// Functions on _global: escape, unescape, parseInt, parseFloat, isNaN, isFinite, getTimer,
// targetPath, getVersion; NaN and Infinity.

#include <cmath>
#include <limits>

#include "swf/script/builtins.h"
#include "swf/script/native_args.h"
#include "swf/script/number_text.h"
#include "swf/script/unicode.h"

namespace swf::script {

namespace {

bool isAlphanumeric(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

Value escape(Vm& vm, const CallArgs& a) {
    const std::string in = stringArg(vm, a, 0);
    std::string out;
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : in) {
        if (isAlphanumeric(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return Value::string(vm.newString(std::move(out)));
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Value unescape(Vm& vm, const CallArgs& a) {
    const std::string in = stringArg(vm, a, 0);
    std::string bytes;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 2 < in.size() && hexValue(in[i + 1]) >= 0 &&
            hexValue(in[i + 2]) >= 0) {
            bytes += static_cast<char>(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
            i += 2;
        } else {
            bytes += in[i];
        }
    }
    // Bytes that are not UTF-8 are read as Windows-1252 (older movies escape that way).
    const std::u16string check = toUtf16(bytes);
    if (check.find(u'\ufffd') != std::u16string::npos && vm.version() <= 5) {
        bytes = fromWindows1252(bytes);
    }
    return Value::string(vm.newString(std::move(bytes)));
}

Value parseIntFunction(Vm& vm, const CallArgs& a) {
    const int radix = a.count() > 1 ? toInt32(vm.toNumber(a[1])) : 0;
    return Value::number(parseIntPrefix(stringArg(vm, a, 0), radix));
}

Value parseFloatFunction(Vm& vm, const CallArgs& a) {
    return Value::number(parseFloatPrefix(stringArg(vm, a, 0)));
}

Value isNaNFunction(Vm& vm, const CallArgs& a) {
    return Value::boolean(std::isnan(numberArg(vm, a, 0, std::nan(""))));
}

Value isFiniteFunction(Vm& vm, const CallArgs& a) {
    return Value::boolean(std::isfinite(numberArg(vm, a, 0, std::nan(""))));
}

Value getTimer(Vm& vm, const CallArgs&) {
    return Value::number(std::floor(vm.elapsedMs()));
}

Value targetPathFunction(Vm& vm, const CallArgs& a) {
    Object* o = a[0].objectOrNull();
    ClipObject* c = o ? o->asClip() : nullptr;
    if (!c || !c->isLive()) return Value();
    return Value::string(vm.newString(c->targetPath(false)));
}

Value getVersion(Vm& vm, const CallArgs&) {
    return Value::string(vm.intern("LNX 8,0,0,0"));
}

Value nothing(Vm&, const CallArgs&) {
    return Value();
}

}  // namespace

void installGlobalFunctions(Vm& vm) {
    Object* g = vm.global();
    defineMethod(vm, g, "escape", escape, 1);
    defineMethod(vm, g, "unescape", unescape, 1);
    defineMethod(vm, g, "parseInt", parseIntFunction, 2);
    defineMethod(vm, g, "parseFloat", parseFloatFunction, 1);
    defineMethod(vm, g, "isNaN", isNaNFunction, 1);
    defineMethod(vm, g, "isFinite", isFiniteFunction, 1);
    defineMethod(vm, g, "getTimer", getTimer);
    defineMethod(vm, g, "targetPath", targetPathFunction, 1);
    defineMethod(vm, g, "getVersion", getVersion);
    defineMethod(vm, g, "updateAfterEvent", nothing);
    const std::uint8_t constant = kDontEnum | kDontDelete | kReadOnly;
    defineValue(vm, g, "NaN", Value::number(std::numeric_limits<double>::quiet_NaN()), constant);
    defineValue(vm, g, "Infinity", Value::number(std::numeric_limits<double>::infinity()),
                constant);
}

}  // namespace swf::script
