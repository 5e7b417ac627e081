#include "swf/script/array_object.h"

#include <algorithm>
#include <charconv>

#include "swf/script/vm.h"

namespace swf::script {

namespace {

// An index this far past the dense end is kept as a property rather than grown into.
constexpr std::uint32_t kDenseSlack = 1024;

}  // namespace

std::optional<std::uint32_t> arrayIndex(std::string_view name) {
    if (name.empty() || name.size() > 10 || (name.size() > 1 && name[0] == '0')) return {};
    std::uint64_t v = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return {};
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (v >= 4294967295ull) return {};
    return static_cast<std::uint32_t>(v);
}

Value ArrayObject::get(Vm& vm, std::uint32_t index) {
    if (index < dense_.size()) return dense_[index];
    if (index >= length_ || props_.size() == 0) return Value();
    if (Property* p = props_.find(vm.key(std::to_string(index)))) return p->value;
    return Value();
}

void ArrayObject::set(Vm& vm, std::uint32_t index, const Value& v) {
    if (index < dense_.size()) {
        dense_[index] = v;
        return;
    }
    if (index <= dense_.size() + kDenseSlack || index < dense_.size() * 2) {
        const std::size_t grow = index + 1 - dense_.size();
        vm.heap().charge(grow * sizeof(Value));
        // Any index properties in the new dense range move into it.
        const std::size_t old = dense_.size();
        dense_.resize(index + 1);
        if (props_.size() > 0) {
            for (std::size_t i = old; i < index; ++i) {
                String* k = vm.key(std::to_string(i));
                if (Property* p = props_.find(k)) {
                    dense_[i] = p->value;
                    props_.remove(k);
                }
            }
        }
        dense_[index] = v;
    } else {
        vm.heap().charge(sizeof(Property));
        String* name = vm.intern(std::to_string(index));
        String* k = vm.keyOf(name);
        if (Property* p = props_.find(k)) {
            p->value = v;
        } else {
            props_.add(k, name, v, 0);
        }
    }
    if (index >= length_) length_ = index + 1;
}

void ArrayObject::setLength(Vm& vm, std::uint32_t n) {
    if (n < dense_.size()) dense_.resize(n);
    if (n < length_ && props_.size() > 0) {
        std::vector<String*> drop;
        for (const Property& p : props_.items()) {
            if (auto i = arrayIndex(p.key->view()); i && *i >= n) drop.push_back(p.key);
        }
        for (String* k : drop) props_.remove(k);
    }
    (void)vm;
    length_ = n;
}

void ArrayObject::assign(Vm& vm, std::vector<Value> values) {
    vm.heap().charge(values.size() * sizeof(Value));
    setLength(vm, 0);
    dense_ = std::move(values);
    length_ = static_cast<std::uint32_t>(dense_.size());
}

std::vector<Value> ArrayObject::toVector(Vm& vm) {
    vm.heap().charge(static_cast<std::size_t>(length_) * sizeof(Value));
    std::vector<Value> out(dense_.begin(), dense_.end());
    out.resize(length_);
    if (props_.size() > 0) {
        for (const Property& p : props_.items()) {
            if (auto i = arrayIndex(p.key->view()); i && *i < length_) out[*i] = p.value;
        }
    }
    return out;
}

bool ArrayObject::getSpecial(Vm& vm, String* key, Value& out) {
    if (key == vm.keyOf(vm.names().length)) {
        out = Value::number(length_);
        return true;
    }
    if (auto i = arrayIndex(key->view()); i && *i < dense_.size()) {
        out = dense_[*i];
        return true;
    }
    return false;
}

bool ArrayObject::setSpecial(Vm& vm, String* key, const Value& value) {
    if (key == vm.keyOf(vm.names().length)) {
        const double d = vm.toNumber(value);
        if (d >= 0 && d < 4294967295.0) setLength(vm, static_cast<std::uint32_t>(d));
        return true;
    }
    if (auto i = arrayIndex(key->view())) {
        set(vm, *i, value);
        return true;
    }
    return false;
}

bool ArrayObject::deleteSpecial(Vm& vm, String* key) {
    (void)vm;
    if (auto i = arrayIndex(key->view()); i && *i < dense_.size()) {
        dense_[*i] = Value();
        return true;
    }
    return false;
}

void ArrayObject::enumerateSpecial(Vm& vm, std::vector<String*>& names) {
    for (std::size_t i = dense_.size(); i-- > 0;) {
        names.push_back(vm.numberToString(static_cast<double>(i)));
    }
}

}  // namespace swf::script
