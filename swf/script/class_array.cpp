// Array: every method, and sort/sortOn with their flags (CASEINSENSITIVE, DESCENDING,
// UNIQUESORT, RETURNINDEXEDARRAY, NUMERIC).

#include <algorithm>
#include <cmath>

#include "swf/script/builtins.h"
#include "swf/script/native_args.h"
#include "swf/script/unicode.h"

namespace swf::script {

namespace {

enum SortFlag : int {
    kCaseInsensitive = 1,
    kDescending = 2,
    kUniqueSort = 4,
    kReturnIndexedArray = 8,
    kNumeric = 16,
};

Value arrayConstructor(Vm& vm, const CallArgs& a) {
    ArrayObject* array = vm.newArray();
    if (a.construct && a.thisObject()) array->setProto(a.thisObject()->proto());
    if (a.count() == 1 && a[0].isNumber()) {
        const double n = a[0].asNumber();
        if (n >= 0 && n < 4294967295.0 && n == std::floor(n)) {
            array->setLength(vm, static_cast<std::uint32_t>(n));
        }
    } else if (a.count() > 0) {
        array->assign(vm, std::vector<Value>(a.args.begin(), a.args.end()));
    }
    return Value::object(array);
}

Value push(Vm& vm, const CallArgs& a) {
    ArrayObject* array = asArray(a.thisValue);
    if (!array) return Value();
    for (const Value& v : a.args) array->push(vm, v);
    return Value::number(array->length());
}

Value pop(Vm& vm, const CallArgs& a) {
    ArrayObject* array = asArray(a.thisValue);
    if (!array || array->length() == 0) return Value();
    const std::uint32_t last = array->length() - 1;
    const Value v = array->get(vm, last);
    array->setLength(vm, last);
    return v;
}

Value shift(Vm& vm, const CallArgs& a) {
    ArrayObject* array = asArray(a.thisValue);
    if (!array || array->length() == 0) return Value();
    std::vector<Value> all = array->toVector(vm);
    const Value first = all.front();
    all.erase(all.begin());
    array->assign(vm, std::move(all));
    return first;
}

Value unshift(Vm& vm, const CallArgs& a) {
    ArrayObject* array = asArray(a.thisValue);
    if (!array) return Value();
    std::vector<Value> all = array->toVector(vm);
    all.insert(all.begin(), a.args.begin(), a.args.end());
    array->assign(vm, std::move(all));
    return Value::number(array->length());
}

std::string joined(Vm& vm, ArrayObject* array, std::string_view separator, int depth) {
    std::string out;
    const std::vector<Value> all = array->toVector(vm);
    ArrayObject* keep = vm.newArray(all);
    Vm::Rooted root(vm, Value::object(keep));
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i) out += separator;
        const Value& v = keep->dense()[i];
        ArrayObject* inner = asArray(v);
        if (inner && depth < 16) {
            out += joined(vm, inner, ",", depth + 1);
        } else if (!(inner && depth >= 16)) {
            out += vm.toString(v)->view();
        }
        if (out.size() > (std::size_t{64} << 20)) throw HeapExhausted();
    }
    return out;
}

Value join(Vm& vm, const CallArgs& a) {
    ArrayObject* array = asArray(a.thisValue);
    if (!array) return Value();
    const std::string separator = a.count() > 0 && !a[0].isUndefined() ? stringArg(vm, a, 0) : ",";
    return Value::string(vm.newString(joined(vm, array, separator, 0)));
}

Value toStringMethod(Vm& vm, const CallArgs& a) {
    ArrayObject* array = asArray(a.thisValue);
    if (!array) return Value::string(vm.intern("[object Object]"));
    return Value::string(vm.newString(joined(vm, array, ",", 0)));
}

Value reverse(Vm& vm, const CallArgs& a) {
    ArrayObject* array = asArray(a.thisValue);
    if (!array) return Value();
    std::vector<Value> all = array->toVector(vm);
    std::reverse(all.begin(), all.end());
    array->assign(vm, std::move(all));
    return a.thisValue;
}

Value concat(Vm& vm, const CallArgs& a) {
    ArrayObject* array = asArray(a.thisValue);
    std::vector<Value> all;
    if (array) all = array->toVector(vm);
    for (const Value& v : a.args) {
        if (ArrayObject* other = asArray(v)) {
            const std::vector<Value> more = other->toVector(vm);
            all.insert(all.end(), more.begin(), more.end());
        } else {
            all.push_back(v);
        }
    }
    return Value::object(vm.newArray(all));
}

Value slice(Vm& vm, const CallArgs& a) {
    ArrayObject* array = asArray(a.thisValue);
    if (!array) return Value();
    const std::vector<Value> all = array->toVector(vm);
    const std::size_t start = clampIndex(numberArg(vm, a, 0, 0), all.size(), true);
    const std::size_t end =
        clampIndex(numberArg(vm, a, 1, static_cast<double>(all.size())), all.size(), true);
    std::vector<Value> part;
    if (end > start) part.assign(all.begin() + start, all.begin() + end);
    return Value::object(vm.newArray(part));
}

Value splice(Vm& vm, const CallArgs& a) {
    ArrayObject* array = asArray(a.thisValue);
    if (!array || a.count() == 0) return Value();
    std::vector<Value> all = array->toVector(vm);
    const std::size_t start = clampIndex(numberArg(vm, a, 0, 0), all.size(), true);
    std::size_t count = all.size() - start;
    if (a.count() > 1) {
        const double d = integerOf(numberArg(vm, a, 1, 0));
        count = d < 0 ? 0 : std::min(static_cast<std::size_t>(std::min(d, 4294967295.0)), count);
    }
    std::vector<Value> removed(all.begin() + start, all.begin() + start + count);
    all.erase(all.begin() + start, all.begin() + start + count);
    if (a.count() > 2) all.insert(all.begin() + start, a.args.begin() + 2, a.args.end());
    ArrayObject* result = vm.newArray(removed);
    array->assign(vm, std::move(all));
    return Value::object(result);
}

// ---- Sorting --------------------------------------------------------------------------------

// Merge sort of indices: it stays in bounds whatever the comparison answers (a script's
// comparison may be inconsistent), and it is stable.
template <class Less>
void mergeSort(std::vector<std::uint32_t>& items, Less&& less) {
    std::vector<std::uint32_t> buffer(items.size());
    for (std::size_t width = 1; width < items.size(); width *= 2) {
        for (std::size_t lo = 0; lo < items.size(); lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, items.size());
            const std::size_t hi = std::min(lo + 2 * width, items.size());
            std::size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                buffer[k++] = less(items[j], items[i]) ? items[j++] : items[i++];
            while (i < mid) buffer[k++] = items[i++];
            while (j < hi) buffer[k++] = items[j++];
        }
        items.swap(buffer);
    }
}

// Compares two values by the flags: -1, 0 or 1.
int compareValues(Vm& vm, const Value& x, const Value& y, int flags) {
    if (flags & kNumeric) {
        const double a = vm.toNumber(x), b = vm.toNumber(y);
        if (std::isnan(a) || std::isnan(b)) {
            // NaN (and non-numbers) after the numbers.
            if (std::isnan(a) && std::isnan(b)) return 0;
            return std::isnan(a) ? 1 : -1;
        }
        return a < b ? -1 : a > b ? 1 : 0;
    }
    std::string a = vm.toString(x)->text();
    std::string b = vm.toString(y)->text();
    if (flags & kCaseInsensitive) {
        a = asciiLower(a);
        b = asciiLower(b);
    }
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

struct SortKey {
    std::vector<String*> fields;  // sortOn: the fields compared in turn
    std::vector<int> flags;       // per field (or one for sort)
    Value compare;                // sort(compareFunction)
};

Value sortWith(Vm& vm, ArrayObject* array, const SortKey& key) {
    // The elements go into an array of our own (reachable) and indices are sorted.
    ArrayObject* work = vm.newArray(array->toVector(vm));
    Vm::Rooted keep(vm, Value::object(work));
    const std::vector<Value>& values = work->dense();
    const int mainFlags = key.flags.empty() ? 0 : key.flags.front();
    bool tie = false;
    auto compare = [&](std::uint32_t i, std::uint32_t j) -> int {
        int c = 0;
        if (asFunctionValue(key.compare)) {
            const Value args[] = {values[i], values[j]};
            const double r = vm.toNumber(vm.call(key.compare, Value(), args));
            c = r < 0 ? -1 : r > 0 ? 1 : 0;
            if (mainFlags & kDescending) c = -c;
        } else if (!key.fields.empty()) {
            for (std::size_t f = 0; f < key.fields.size() && c == 0; ++f) {
                const int flags = f < key.flags.size() ? key.flags[f] : mainFlags;
                const Value a = vm.getMember(values[i], key.fields[f]);
                Vm::Rooted ka(vm, a);
                const Value b = vm.getMember(values[j], key.fields[f]);
                Vm::Rooted kb(vm, b);
                c = compareValues(vm, a, b, flags);
                if (flags & kDescending) c = -c;
            }
        } else {
            c = compareValues(vm, values[i], values[j], mainFlags);
            if (mainFlags & kDescending) c = -c;
        }
        if (c == 0 && i != j) tie = true;
        return c;
    };
    std::vector<std::uint32_t> order(values.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    mergeSort(order, [&](std::uint32_t i, std::uint32_t j) { return compare(i, j) < 0; });
    if ((mainFlags & kUniqueSort) && tie) return Value::number(0);
    if (mainFlags & kReturnIndexedArray) {
        std::vector<Value> indices;
        for (std::uint32_t i : order) indices.push_back(Value::number(i));
        return Value::object(vm.newArray(indices));
    }
    std::vector<Value> sorted;
    sorted.reserve(order.size());
    for (std::uint32_t i : order) sorted.push_back(values[i]);
    array->assign(vm, std::move(sorted));
    return Value::object(array);
}

Value sort(Vm& vm, const CallArgs& a) {
    ArrayObject* array = asArray(a.thisValue);
    if (!array) return Value();
    SortKey key;
    std::size_t flagsAt = 0;
    if (asFunctionValue(a[0])) {
        key.compare = a[0];
        flagsAt = 1;
    }
    key.flags.push_back(toInt32(numberArg(vm, a, flagsAt, 0)));
    return sortWith(vm, array, key);
}

Value sortOn(Vm& vm, const CallArgs& a) {
    ArrayObject* array = asArray(a.thisValue);
    if (!array || a.count() == 0) return Value();
    SortKey key;
    if (ArrayObject* names = asArray(a[0])) {
        for (const Value& v : names->toVector(vm)) key.fields.push_back(vm.intern(vm.toString(v)));
    } else {
        key.fields.push_back(vm.intern(vm.toString(a[0])));
    }
    if (ArrayObject* flags = asArray(a[1])) {
        for (const Value& v : flags->toVector(vm)) key.flags.push_back(toInt32(vm.toNumber(v)));
        if (key.flags.size() != key.fields.size()) key.flags.assign(1, 0);
    } else {
        key.flags.push_back(toInt32(numberArg(vm, a, 1, 0)));
    }
    return sortWith(vm, array, key);
}

}  // namespace

void installArray(Vm& vm) {
    vm.prototypes().array = vm.make<ArrayObject>(vm.prototypes().object);
    NativeClass c(vm, "Array", arrayConstructor, vm.prototypes().array);
    c.method("push", push, 1)
        .method("pop", pop)
        .method("shift", shift)
        .method("unshift", unshift, 1)
        .method("join", join, 1)
        .method("toString", toStringMethod)
        .method("reverse", reverse)
        .method("concat", concat, 1)
        .method("slice", slice, 2)
        .method("splice", splice, 2)
        .method("sort", sort, 1)
        .method("sortOn", sortOn, 2)
        .staticValue("CASEINSENSITIVE", Value::number(kCaseInsensitive))
        .staticValue("DESCENDING", Value::number(kDescending))
        .staticValue("UNIQUESORT", Value::number(kUniqueSort))
        .staticValue("RETURNINDEXEDARRAY", Value::number(kReturnIndexedArray))
        .staticValue("NUMERIC", Value::number(kNumeric));
}

}  // namespace swf::script
