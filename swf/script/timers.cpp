// setInterval, clearInterval, setTimeout, clearTimeout. The machine runs due timers when the
// host calls Vm::runTimers (once a frame).

#include "swf/script/builtins.h"
#include "swf/script/native_args.h"

namespace swf::script {

namespace {

// setInterval(function, ms, args...) or setInterval(object, "method", ms, args...).
Value addTimer(Vm& vm, const CallArgs& a, bool repeat) {
    if (a.count() < 2) return Value();
    if (asFunctionValue(a[0])) {
        const double delay = vm.toNumber(a[1]);
        std::vector<Value> args(a.args.begin() + 2, a.args.end());
        const int id = vm.addTimer(a[0], Value(), nullptr, delay, repeat, std::move(args));
        return id ? Value::number(id) : Value();
    }
    if (a[0].isObject() && a.count() >= 3) {
        String* method = vm.intern(vm.toString(a[1]));
        const double delay = vm.toNumber(a[2]);
        std::vector<Value> args(a.args.begin() + 3, a.args.end());
        const int id = vm.addTimer(Value(), a[0], method, delay, repeat, std::move(args));
        return id ? Value::number(id) : Value();
    }
    return Value();
}

Value setInterval(Vm& vm, const CallArgs& a) {
    return addTimer(vm, a, true);
}

Value setTimeout(Vm& vm, const CallArgs& a) {
    return addTimer(vm, a, false);
}

Value clearTimer(Vm& vm, const CallArgs& a) {
    const double id = numberArg(vm, a, 0, 0);
    if (id >= 1 && id < 2147483647.0) vm.clearTimer(static_cast<int>(id));
    return Value();
}

}  // namespace

void installTimers(Vm& vm) {
    Object* g = vm.global();
    defineMethod(vm, g, "setInterval", setInterval, 2);
    defineMethod(vm, g, "clearInterval", clearTimer, 1);
    defineMethod(vm, g, "setTimeout", setTimeout, 2);
    defineMethod(vm, g, "clearTimeout", clearTimer, 1);
}

}  // namespace swf::script
