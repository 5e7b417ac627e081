// Conversions and comparisons between values, as ECMA-262 3rd edition defines them, with the
// rules of older movies: below SWF 7 undefined is 0 and "" and a string is true only when it
// reads as a number other than 0.

#include <cmath>
#include <limits>

#include "swf/script/number_text.h"
#include "swf/script/vm.h"

namespace swf::script {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool isFunctionObject(const Value& v) {
    return v.isObject() && v.asObject()->objectClass() == ObjectClass::Function;
}

}  // namespace

String* Vm::numberToString(double d) {
    if (d >= 0 && d < static_cast<double>(kSmallIntegers) && d == std::floor(d) &&
        !(d == 0 && std::signbit(d))) {
        const auto i = static_cast<std::size_t>(d);
        if (!smallIntegers_[i]) smallIntegers_[i] = intern(std::to_string(i));
        return smallIntegers_[i];
    }
    if (std::isnan(d)) return names_.nan;
    return newString(formatNumber(d));
}

double Vm::toNumber(const Value& v) {
    switch (v.type()) {
        case Type::Undefined:
        case Type::Null:
            return version() >= 7 ? kNaN : 0.0;
        case Type::Boolean:
            return v.asBoolean() ? 1.0 : 0.0;
        case Type::Number:
            return v.asNumber();
        case Type::String:
            return parseNumber(v.asString()->view(), version() >= 5 ? 0.0 : 0.0);
        case Type::Object: {
            const Value p = toPrimitive(v, 1);
            return p.isObject() ? kNaN : toNumber(p);
        }
    }
    return kNaN;
}

String* Vm::toString(const Value& v) {
    switch (v.type()) {
        case Type::Undefined:
            return version() >= 7 ? names_.undefined : names_.empty;
        case Type::Null:
            return names_.null;
        case Type::Boolean:
            return v.asBoolean() ? names_.trueName : names_.falseName;
        case Type::Number:
            return numberToString(v.asNumber());
        case Type::String:
            return v.asString();
        case Type::Object: {
            const Value p = toPrimitive(v, 2);
            if (p.isObject()) {
                return intern(p.asObject()->objectClass() == ObjectClass::Function
                                  ? "[type Function]"
                                  : "[type Object]");
            }
            return toString(p);
        }
    }
    return names_.empty;
}

bool Vm::toBoolean(const Value& v) {
    switch (v.type()) {
        case Type::Undefined:
        case Type::Null:
            return false;
        case Type::Boolean:
            return v.asBoolean();
        case Type::Number:
            return v.asNumber() != 0 && !std::isnan(v.asNumber());
        case Type::String: {
            if (version() >= 7) return !v.asString()->empty();
            const double d = parseNumber(v.asString()->view(), 0.0);
            return d != 0 && !std::isnan(d);
        }
        case Type::Object:
            return true;
    }
    return false;
}

Value Vm::toPrimitive(const Value& v, int hint) {
    Object* o = v.objectOrNull();
    if (!o) return v;
    if (ClipObject* clip = o->asClip()) {
        // A clip reads as its path (the classic player's _level0.name).
        if (!clip->isLive()) return Value::string(names_.empty);
        return Value::string(newString(clip->targetPath(false)));
    }
    if (hint == 0 && o->objectClass() == ObjectClass::Date) hint = 2;
    String* order[2] = {names_.valueOf, names_.toString};
    if (hint == 2) std::swap(order[0], order[1]);
    for (String* method : order) {
        const Value fn = getMember(v, method);
        if (!isFunctionObject(fn)) continue;
        Rooted keep(*this, fn);
        const Value r = call(fn, v, {});
        if (!r.isObject()) return r;
    }
    return v;
}

Object* Vm::toObject(const Value& v) {
    switch (v.type()) {
        case Type::Object:
            return v.asObject();
        case Type::String:
            return make<PrimitiveObject>(protos_.string, ObjectClass::String, v);
        case Type::Number:
            return make<PrimitiveObject>(protos_.number, ObjectClass::Number, v);
        case Type::Boolean:
            return make<PrimitiveObject>(protos_.boolean, ObjectClass::Boolean, v);
        default:
            return nullptr;
    }
}

String* Vm::typeOf(const Value& v) {
    switch (v.type()) {
        case Type::Undefined:
            return names_.typeUndefined;
        case Type::Null:
            return names_.typeNull;
        case Type::Boolean:
            return names_.typeBoolean;
        case Type::Number:
            return names_.typeNumber;
        case Type::String:
            return names_.typeString;
        case Type::Object:
            return intern(v.asObject()->typeName());
    }
    return names_.typeUndefined;
}

bool Vm::strictEquals(const Value& a, const Value& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case Type::Undefined:
        case Type::Null:
            return true;
        case Type::Boolean:
            return a.asBoolean() == b.asBoolean();
        case Type::Number:
            return a.asNumber() == b.asNumber();
        case Type::String:
            return a.asString() == b.asString() || a.asString()->view() == b.asString()->view();
        case Type::Object:
            return a.asObject() == b.asObject();
    }
    return false;
}

Value Vm::equals(const Value& a, const Value& b) {
    if (a.type() == b.type()) return Value::boolean(strictEquals(a, b));
    if (a.isNullish() && b.isNullish()) return Value::boolean(true);
    if (a.isNullish() || b.isNullish()) return Value::boolean(false);
    if (a.isNumber() && b.isString()) return Value::boolean(a.asNumber() == toNumber(b));
    if (a.isString() && b.isNumber()) return Value::boolean(toNumber(a) == b.asNumber());
    if (a.isBoolean()) return equals(Value::number(a.asBoolean() ? 1 : 0), b);
    if (b.isBoolean()) return equals(a, Value::number(b.asBoolean() ? 1 : 0));
    if (a.isObject() != b.isObject()) {
        const Value& obj = a.isObject() ? a : b;
        const Value& other = a.isObject() ? b : a;
        Value p = toPrimitive(obj, 0);
        if (p.isObject()) return Value::boolean(false);
        Rooted keep(*this, p);
        return a.isObject() ? equals(p, other) : equals(other, p);
    }
    return Value::boolean(false);
}

Value Vm::lessThan(const Value& a, const Value& b) {
    Value pa = toPrimitive(a, 1);
    Rooted keepA(*this, pa);
    Value pb = toPrimitive(b, 1);
    Rooted keepB(*this, pb);
    if (pa.isString() && pb.isString()) {
        return Value::boolean(pa.asString()->view() < pb.asString()->view());
    }
    const double x = toNumber(pa);
    const double y = toNumber(pb);
    if (std::isnan(x) || std::isnan(y)) return Value();
    return Value::boolean(x < y);
}

Value Vm::add(const Value& a, const Value& b) {
    if (a.isNumber() && b.isNumber()) return Value::number(a.asNumber() + b.asNumber());
    Value pa = toPrimitive(a, 0);
    Rooted keepA(*this, pa);
    Value pb = toPrimitive(b, 0);
    Rooted keepB(*this, pb);
    if (pa.isString() || pb.isString()) {
        String* sa = toString(pa);
        Rooted keepSa(*this, Value::string(sa));
        String* sb = toString(pb);
        if (sa->empty()) return Value::string(sb);
        if (sb->empty()) return Value::string(sa);
        std::string text;
        text.reserve(sa->byteLength() + sb->byteLength());
        text += sa->view();
        text += sb->view();
        return Value::string(newString(std::move(text)));
    }
    return Value::number(toNumber(pa) + toNumber(pb));
}

std::int32_t toInt32(double d) {
    if (std::isnan(d) || std::isinf(d)) return 0;
    const double m = std::fmod(std::trunc(d), 4294967296.0);
    const double u = m < 0 ? m + 4294967296.0 : m;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(u));
}

}  // namespace swf::script
