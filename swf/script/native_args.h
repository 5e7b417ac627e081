#pragma once

// Small helpers the built-in classes share for reading their arguments.

#include <cmath>
#include <string>

#include "swf/script/vm.h"

namespace swf::script {

inline double numberArg(Vm& vm, const CallArgs& a, std::size_t i, double fallback) {
    return i < a.count() && !a[i].isUndefined() ? vm.toNumber(a[i]) : fallback;
}

inline std::string stringArg(Vm& vm, const CallArgs& a, std::size_t i) {
    return i < a.count() ? vm.toString(a[i])->text() : std::string();
}

// ECMA ToInteger.
inline double integerOf(double d) {
    if (std::isnan(d)) return 0;
    return std::trunc(d);
}

// A start or end index as slice() and substring() read it, clamped to [0, size].
inline std::size_t clampIndex(double d, std::size_t size, bool negativeFromEnd) {
    d = integerOf(d);
    const double n = static_cast<double>(size);
    if (d < 0) d = negativeFromEnd ? std::max(0.0, n + d) : 0;
    return static_cast<std::size_t>(std::min(d, n));
}

inline ArrayObject* asArray(const Value& v) {
    Object* o = v.objectOrNull();
    return o && o->objectClass() == ObjectClass::Array ? static_cast<ArrayObject*>(o) : nullptr;
}

inline Function* asFunctionValue(const Value& v) {
    Object* o = v.objectOrNull();
    return o && o->objectClass() == ObjectClass::Function ? static_cast<Function*>(o) : nullptr;
}

}  // namespace swf::script
