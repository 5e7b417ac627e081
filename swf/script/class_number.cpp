// Number and Boolean: conversion functions, wrappers, toString(radix).

#include <cmath>
#include <limits>

#include "swf/script/builtins.h"
#include "swf/script/native_args.h"
#include "swf/script/number_text.h"

namespace swf::script {

namespace {

Value wrapped(const CallArgs& a, ObjectClass cls) {
    if (Object* o = a.thisObject(); o && o->objectClass() == cls) {
        return static_cast<PrimitiveObject*>(o)->value;
    }
    return a.thisValue;
}

Value numberConstructor(Vm& vm, const CallArgs& a) {
    const double d = a.count() > 0 ? vm.toNumber(a[0]) : 0;
    if (a.construct) {
        Object* proto = a.thisObject() ? a.thisObject()->proto() : vm.prototypes().number;
        return Value::object(
            vm.make<PrimitiveObject>(proto, ObjectClass::Number, Value::number(d)));
    }
    return Value::number(d);
}

Value numberToString(Vm& vm, const CallArgs& a) {
    const Value v = wrapped(a, ObjectClass::Number);
    if (!v.isNumber()) return Value::string(vm.toString(v));
    const int radix = static_cast<int>(integerOf(numberArg(vm, a, 0, 10)));
    return Value::string(vm.newString(formatNumberRadix(v.asNumber(), radix)));
}

Value numberValueOf(Vm&, const CallArgs& a) {
    return wrapped(a, ObjectClass::Number);
}

Value booleanConstructor(Vm& vm, const CallArgs& a) {
    const bool b = a.count() > 0 && vm.toBoolean(a[0]);
    if (a.construct) {
        Object* proto = a.thisObject() ? a.thisObject()->proto() : vm.prototypes().boolean;
        return Value::object(
            vm.make<PrimitiveObject>(proto, ObjectClass::Boolean, Value::boolean(b)));
    }
    return Value::boolean(b);
}

Value booleanToString(Vm& vm, const CallArgs& a) {
    return Value::string(vm.toString(wrapped(a, ObjectClass::Boolean)));
}

Value booleanValueOf(Vm&, const CallArgs& a) {
    return wrapped(a, ObjectClass::Boolean);
}

}  // namespace

void installNumber(Vm& vm) {
    vm.prototypes().number =
        vm.make<PrimitiveObject>(vm.prototypes().object, ObjectClass::Number, Value::number(0));
    NativeClass c(vm, "Number", numberConstructor, vm.prototypes().number);
    c.method("toString", numberToString, 1)
        .method("valueOf", numberValueOf)
        .staticValue("MAX_VALUE", Value::number(std::numeric_limits<double>::max()))
        .staticValue("MIN_VALUE", Value::number(std::numeric_limits<double>::denorm_min()))
        .staticValue("NaN", Value::number(std::numeric_limits<double>::quiet_NaN()))
        .staticValue("NEGATIVE_INFINITY", Value::number(-std::numeric_limits<double>::infinity()))
        .staticValue("POSITIVE_INFINITY", Value::number(std::numeric_limits<double>::infinity()));
}

void installBoolean(Vm& vm) {
    vm.prototypes().boolean = vm.make<PrimitiveObject>(vm.prototypes().object, ObjectClass::Boolean,
                                                       Value::boolean(false));
    NativeClass c(vm, "Boolean", booleanConstructor, vm.prototypes().boolean);
    c.method("toString", booleanToString).method("valueOf", booleanValueOf);
}

}  // namespace swf::script
