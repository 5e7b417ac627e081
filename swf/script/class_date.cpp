// Date: milliseconds since 1970 (UTC), shown in the local time zone of the system. "Now" is
// the machine's nowMs(), which a host may fix for repeatable runs.

#include <cmath>
#include <cstdio>
#include <ctime>

#include "swf/script/builtins.h"
#include "swf/script/native_args.h"

namespace swf::script {

namespace {

constexpr double kMsPerDay = 86400000.0;

double nan() {
    return std::nan("");
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
double daysFromCivil(double y, double m, double d) {
    y -= m <= 2 ? 1 : 0;
    const double era = std::floor(y / 400);
    const double yoe = y - era * 400;
    const double mp = std::fmod(m + 9, 12);
    const double doy = std::floor((153 * mp + 2) / 5) + d - 1;
    const double doe = yoe * 365 + std::floor(yoe / 4) - std::floor(yoe / 100) + doy;
    return era * 146097 + doe - 719468;
}

struct Fields {
    double year, month, date, hours, minutes, seconds, ms, weekday;
};

Fields split(double t) {
    Fields f{};
    const double days = std::floor(t / kMsPerDay);
    double inDay = t - days * kMsPerDay;
    f.hours = std::floor(inDay / 3600000);
    inDay -= f.hours * 3600000;
    f.minutes = std::floor(inDay / 60000);
    inDay -= f.minutes * 60000;
    f.seconds = std::floor(inDay / 1000);
    f.ms = inDay - f.seconds * 1000;
    f.weekday = std::fmod(std::fmod(days + 4, 7) + 7, 7);
    // Civil date from days (the inverse of daysFromCivil).
    const double z = days + 719468;
    const double era = std::floor(z / 146097);
    const double doe = z - era * 146097;
    const double yoe = std::floor(
        (doe - std::floor(doe / 1460) + std::floor(doe / 36524) - std::floor(doe / 146096)) / 365);
    const double doy = doe - (365 * yoe + std::floor(yoe / 4) - std::floor(yoe / 100));
    const double mp = std::floor((5 * doy + 2) / 153);
    f.date = doy - std::floor((153 * mp + 2) / 5) + 1;
    const double m = mp < 10 ? mp + 3 : mp - 9;
    f.year = yoe + era * 400 + (m <= 2 ? 1 : 0);
    f.month = m - 1;
    return f;
}

double compose(double year, double month, double date, double h, double mi, double s, double ms) {
    for (double v : {year, month, date, h, mi, s, ms}) {
        if (!std::isfinite(v)) return nan();
    }
    const double y = year + std::floor(month / 12);
    const double m = std::fmod(std::fmod(month, 12) + 12, 12);
    const double days = daysFromCivil(std::trunc(y), m + 1, 1) + std::trunc(date) - 1;
    return days * kMsPerDay + std::trunc(h) * 3600000 + std::trunc(mi) * 60000 +
           std::trunc(s) * 1000 + std::trunc(ms);
}

double timeClip(double t) {
    if (!std::isfinite(t) || std::fabs(t) > 8.64e15) return nan();
    return std::trunc(t);
}

// The local zone's offset from UTC at a moment, in milliseconds.
double localOffset(double utcMs) {
    if (!std::isfinite(utcMs)) return 0;
    const auto seconds = static_cast<std::time_t>(std::floor(utcMs / 1000));
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return 0;
    return static_cast<double>(local.tm_gmtoff) * 1000;
}

double toLocal(double t) {
    return t + localOffset(t);
}

double fromLocal(double local) {
    return local - localOffset(local - localOffset(local));
}

PrimitiveObject* thisDate(const CallArgs& a) {
    Object* o = a.thisObject();
    return o && o->objectClass() == ObjectClass::Date ? static_cast<PrimitiveObject*>(o) : nullptr;
}

double timeOf(const CallArgs& a) {
    PrimitiveObject* d = thisDate(a);
    return d ? d->value.asNumber() : nan();
}

Value dateConstructor(Vm& vm, const CallArgs& a) {
    double t;
    if (a.count() == 0) {
        t = vm.nowMs();
    } else if (a.count() == 1) {
        t = timeClip(vm.toNumber(a[0]));
    } else {
        double parts[7] = {0, 0, 1, 0, 0, 0, 0};
        for (std::size_t i = 0; i < 7 && i < a.count(); ++i) parts[i] = vm.toNumber(a[i]);
        if (parts[0] >= 0 && parts[0] <= 99) parts[0] += 1900;
        t = timeClip(fromLocal(
            compose(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6])));
    }
    Object* proto = a.construct && a.thisObject() ? a.thisObject()->proto() : vm.prototypes().date;
    return Value::object(vm.make<PrimitiveObject>(proto, ObjectClass::Date, Value::number(t)));
}

Value toStringMethod(Vm& vm, const CallArgs& a);

// Date() called as a function: now, as text.
Value dateFunction(Vm& vm, const CallArgs& a) {
    if (a.construct) return dateConstructor(vm, a);
    const Value now = Value::object(vm.make<PrimitiveObject>(
        vm.prototypes().date, ObjectClass::Date, Value::number(vm.nowMs())));
    Vm::Rooted keep(vm, now);
    return toStringMethod(vm, CallArgs{now, {}, a.callee, false});
}

enum Field { kYear, kMonth, kDate, kHours, kMinutes, kSeconds, kMs, kWeekday };

template <Field F, bool Utc>
Value getter(Vm&, const CallArgs& a) {
    const double t = timeOf(a);
    if (std::isnan(t)) return Value::number(t);
    const Fields f = split(Utc ? t : toLocal(t));
    const double values[] = {f.year,    f.month,   f.date, f.hours,
                             f.minutes, f.seconds, f.ms,   f.weekday};
    return Value::number(values[F]);
}

// setX(value, further fields...): replaces fields from F on with the arguments given.
template <Field F, bool Utc>
Value setter(Vm& vm, const CallArgs& a) {
    PrimitiveObject* d = thisDate(a);
    if (!d) return Value();
    double t = d->value.asNumber();
    if (std::isnan(t)) t = 0;
    const Fields f = split(Utc ? t : toLocal(t));
    double v[7] = {f.year, f.month, f.date, f.hours, f.minutes, f.seconds, f.ms};
    const std::size_t last = F == kDate ? 1 : F == kMonth ? 2 : F == kYear ? 3 : 7 - F;
    for (std::size_t i = 0; i < last && i < a.count(); ++i) v[F + i] = vm.toNumber(a[i]);
    if (a.count() == 0) v[F] = nan();
    const double local = compose(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    const double r = timeClip(Utc ? local : fromLocal(local));
    d->value = Value::number(r);
    return Value::number(r);
}

Value getYear(Vm& vm, const CallArgs& a) {
    const Value y = getter<kYear, false>(vm, a);
    return Value::number(y.asNumber() - 1900);
}

Value setYear(Vm& vm, const CallArgs& a) {
    PrimitiveObject* d = thisDate(a);
    if (!d) return Value();
    double y = numberArg(vm, a, 0, nan());
    if (y >= 0 && y <= 99) y += 1900;
    const Value arg = Value::number(y);
    CallArgs b{a.thisValue, std::span<const Value>(&arg, 1), a.callee, false};
    return setter<kYear, false>(vm, b);
}

Value getTime(Vm&, const CallArgs& a) {
    return Value::number(timeOf(a));
}

Value setTime(Vm& vm, const CallArgs& a) {
    PrimitiveObject* d = thisDate(a);
    if (!d) return Value();
    d->value = Value::number(timeClip(numberArg(vm, a, 0, nan())));
    return d->value;
}

Value getTimezoneOffset(Vm&, const CallArgs& a) {
    const double t = timeOf(a);
    if (std::isnan(t)) return Value::number(t);
    return Value::number(-localOffset(t) / 60000);
}

Value toStringMethod(Vm& vm, const CallArgs& a) {
    const double t = timeOf(a);
    if (std::isnan(t)) return Value::string(vm.intern("Invalid Date"));
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const double offset = localOffset(t);
    const Fields f = split(t + offset);
    const int minutes = static_cast<int>(std::fabs(offset) / 60000);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %s %d %02d:%02d:%02d GMT%c%02d%02d %.0f",
                  days[static_cast<int>(f.weekday)], months[static_cast<int>(f.month)],
                  static_cast<int>(f.date), static_cast<int>(f.hours), static_cast<int>(f.minutes),
                  static_cast<int>(f.seconds), offset < 0 ? '-' : '+', minutes / 60, minutes % 60,
                  f.year);
    return Value::string(vm.newString(buf));
}

Value utc(Vm& vm, const CallArgs& a) {
    double parts[7] = {nan(), 0, 1, 0, 0, 0, 0};
    for (std::size_t i = 0; i < 7 && i < a.count(); ++i) parts[i] = vm.toNumber(a[i]);
    if (parts[0] >= 0 && parts[0] <= 99) parts[0] += 1900;
    return Value::number(
        timeClip(compose(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6])));
}

}  // namespace

void installDate(Vm& vm) {
    vm.prototypes().date =
        vm.make<PrimitiveObject>(vm.prototypes().object, ObjectClass::Native, Value::number(nan()));
    NativeClass c(vm, "Date", dateFunction, vm.prototypes().date);
    c.method("getFullYear", getter<kYear, false>)
        .method("getYear", getYear)
        .method("getMonth", getter<kMonth, false>)
        .method("getDate", getter<kDate, false>)
        .method("getDay", getter<kWeekday, false>)
        .method("getHours", getter<kHours, false>)
        .method("getMinutes", getter<kMinutes, false>)
        .method("getSeconds", getter<kSeconds, false>)
        .method("getMilliseconds", getter<kMs, false>)
        .method("getUTCFullYear", getter<kYear, true>)
        .method("getUTCMonth", getter<kMonth, true>)
        .method("getUTCDate", getter<kDate, true>)
        .method("getUTCDay", getter<kWeekday, true>)
        .method("getUTCHours", getter<kHours, true>)
        .method("getUTCMinutes", getter<kMinutes, true>)
        .method("getUTCSeconds", getter<kSeconds, true>)
        .method("getUTCMilliseconds", getter<kMs, true>)
        .method("setFullYear", setter<kYear, false>, 3)
        .method("setYear", setYear, 1)
        .method("setMonth", setter<kMonth, false>, 2)
        .method("setDate", setter<kDate, false>, 1)
        .method("setHours", setter<kHours, false>, 4)
        .method("setMinutes", setter<kMinutes, false>, 3)
        .method("setSeconds", setter<kSeconds, false>, 2)
        .method("setMilliseconds", setter<kMs, false>, 1)
        .method("setUTCFullYear", setter<kYear, true>, 3)
        .method("setUTCMonth", setter<kMonth, true>, 2)
        .method("setUTCDate", setter<kDate, true>, 1)
        .method("setUTCHours", setter<kHours, true>, 4)
        .method("setUTCMinutes", setter<kMinutes, true>, 3)
        .method("setUTCSeconds", setter<kSeconds, true>, 2)
        .method("setUTCMilliseconds", setter<kMs, true>, 1)
        .method("getTime", getTime)
        .method("valueOf", getTime)
        .method("setTime", setTime, 1)
        .method("getTimezoneOffset", getTimezoneOffset)
        .method("toString", toStringMethod)
        .staticMethod("UTC", utc, 7);
}

}  // namespace swf::script
