// flash.geom.ColorTransform: multipliers and offsets as plain members, rgb as a property.

#include <algorithm>
#include <cmath>

#include "swf/script/builtins.h"
#include "swf/script/geom_values.h"
#include "swf/script/native_args.h"

namespace swf::script {

namespace {

Value construct(Vm& vm, const CallArgs& a) {
    Object* o = a.thisObject();
    if (!o) return Value();
    ColorValues c;
    for (std::size_t i = 0; i < 4; ++i) c.multiplier[i] = numberArg(vm, a, i, 1);
    for (std::size_t i = 0; i < 4; ++i) c.offset[i] = numberArg(vm, a, i + 4, 0);
    writeColorValues(vm, o, c);
    return Value();
}

// The colour the offsets give when the multipliers are 0.
Value getRgb(Vm& vm, const CallArgs& a) {
    const ColorValues c = readColorValues(vm, a.thisValue);
    auto channel = [&](int i) {
        return static_cast<std::uint32_t>(std::clamp(c.offset[i], 0.0, 255.0)) & 0xFF;
    };
    return Value::number(channel(0) << 16 | channel(1) << 8 | channel(2));
}

Value setRgb(Vm& vm, const CallArgs& a) {
    Object* o = a.thisObject();
    if (!o) return Value();
    const auto rgb = static_cast<std::uint32_t>(toInt32(vm.toNumber(a[0])));
    ColorValues c = readColorValues(vm, a.thisValue);
    for (int i = 0; i < 3; ++i) {
        c.multiplier[i] = 0;
        c.offset[i] = (rgb >> (16 - 8 * i)) & 0xFF;
    }
    writeColorValues(vm, o, c);
    return Value();
}

// This transform after `second`: offsets of the second go through this one's multipliers.
Value concat(Vm& vm, const CallArgs& a) {
    Object* o = a.thisObject();
    if (!o) return Value();
    ColorValues c = readColorValues(vm, a.thisValue);
    const ColorValues second = readColorValues(vm, a[0]);
    for (int i = 0; i < 4; ++i) {
        c.offset[i] += c.multiplier[i] * second.offset[i];
        c.multiplier[i] *= second.multiplier[i];
    }
    writeColorValues(vm, o, c);
    return Value();
}

Value toString(Vm& vm, const CallArgs& a) {
    std::string out = "(";
    for (const char* name :
         {"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier", "redOffset",
          "greenOffset", "blueOffset", "alphaOffset"}) {
        if (out.size() > 1) out += ", ";
        out += std::string(name) + "=" + vm.toStdString(vm.getMember(a.thisValue, name));
    }
    return Value::string(vm.newString(out + ")"));
}

}  // namespace

void installGeomColorTransform(Vm& vm) {
    NativeClass c(vm, "flash.geom.ColorTransform", construct);
    c.method("concat", concat, 1).method("toString", toString).property("rgb", getRgb, setRgb);
}

}  // namespace swf::script
