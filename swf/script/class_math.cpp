// Math. random() draws from the machine's seeded generator.

#include <cmath>
#include <limits>

#include "swf/script/builtins.h"
#include "swf/script/native_args.h"

namespace swf::script {

namespace {

template <double (*F)(double)>
Value unary(Vm& vm, const CallArgs& a) {
    return Value::number(F(numberArg(vm, a, 0, std::nan(""))));
}

double roundHalfUp(double d) {
    return std::floor(d + 0.5);
}

Value atan2Method(Vm& vm, const CallArgs& a) {
    return Value::number(
        std::atan2(numberArg(vm, a, 0, std::nan("")), numberArg(vm, a, 1, std::nan(""))));
}

Value powMethod(Vm& vm, const CallArgs& a) {
    return Value::number(
        std::pow(numberArg(vm, a, 0, std::nan("")), numberArg(vm, a, 1, std::nan(""))));
}

Value maxMethod(Vm& vm, const CallArgs& a) {
    double r = -std::numeric_limits<double>::infinity();
    for (const Value& v : a.args) {
        const double d = vm.toNumber(v);
        if (std::isnan(d)) return Value::number(d);
        if (d > r) r = d;
    }
    return Value::number(r);
}

Value minMethod(Vm& vm, const CallArgs& a) {
    double r = std::numeric_limits<double>::infinity();
    for (const Value& v : a.args) {
        const double d = vm.toNumber(v);
        if (std::isnan(d)) return Value::number(d);
        if (d < r) r = d;
    }
    return Value::number(r);
}

Value randomMethod(Vm& vm, const CallArgs&) {
    return Value::number(vm.random());
}

double absolute(double d) {
    return std::fabs(d);
}

}  // namespace

void installMath(Vm& vm) {
    Object* math = vm.newObject();
    defineValue(vm, vm.global(), "Math", Value::object(math));
    defineMethod(vm, math, "abs", unary<absolute>, 1);
    defineMethod(vm, math, "acos", unary<std::acos>, 1);
    defineMethod(vm, math, "asin", unary<std::asin>, 1);
    defineMethod(vm, math, "atan", unary<std::atan>, 1);
    defineMethod(vm, math, "ceil", unary<std::ceil>, 1);
    defineMethod(vm, math, "cos", unary<std::cos>, 1);
    defineMethod(vm, math, "exp", unary<std::exp>, 1);
    defineMethod(vm, math, "floor", unary<std::floor>, 1);
    defineMethod(vm, math, "log", unary<std::log>, 1);
    defineMethod(vm, math, "round", unary<roundHalfUp>, 1);
    defineMethod(vm, math, "sin", unary<std::sin>, 1);
    defineMethod(vm, math, "sqrt", unary<std::sqrt>, 1);
    defineMethod(vm, math, "tan", unary<std::tan>, 1);
    defineMethod(vm, math, "atan2", atan2Method, 2);
    defineMethod(vm, math, "pow", powMethod, 2);
    defineMethod(vm, math, "max", maxMethod, 2);
    defineMethod(vm, math, "min", minMethod, 2);
    defineMethod(vm, math, "random", randomMethod);
    const std::uint8_t constant = kDontEnum | kDontDelete | kReadOnly;
    defineValue(vm, math, "E", Value::number(2.718281828459045), constant);
    defineValue(vm, math, "LN10", Value::number(2.302585092994046), constant);
    defineValue(vm, math, "LN2", Value::number(0.6931471805599453), constant);
    defineValue(vm, math, "LOG10E", Value::number(0.4342944819032518), constant);
    defineValue(vm, math, "LOG2E", Value::number(1.4426950408889634), constant);
    defineValue(vm, math, "PI", Value::number(3.141592653589793), constant);
    defineValue(vm, math, "SQRT1_2", Value::number(0.7071067811865476), constant);
    defineValue(vm, math, "SQRT2", Value::number(1.4142135623730951), constant);
}

}  // namespace swf::script
