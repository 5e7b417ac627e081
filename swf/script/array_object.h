#pragma once

// Arrays keep their elements in a dense vector; an index far beyond the end (a[1e9] = 1) is
// kept as an ordinary property instead, so a sparse array costs no more than what it holds.

#include <cstdint>
#include <optional>
#include <vector>

#include "swf/script/object.h"

namespace swf::script {

class ArrayObject : public Object {
  public:
    explicit ArrayObject(Object* proto) : Object(proto, ObjectClass::Array) { special_ = true; }

    std::uint32_t length() const { return length_; }
    // Elements of the dense part (the first denseSize() indices).
    std::vector<Value>& dense() { return dense_; }
    std::size_t denseSize() const { return dense_.size(); }

    // Index access; keys are array indices below 2^32 - 1.
    Value get(Vm& vm, std::uint32_t index);
    void set(Vm& vm, std::uint32_t index, const Value& v);
    void push(Vm& vm, const Value& v) { set(vm, length_, v); }
    // Cuts or extends; cutting drops the elements at and after the new length.
    void setLength(Vm& vm, std::uint32_t n);
    // Replaces the contents by these values (after a sort, splice...).
    void assign(Vm& vm, std::vector<Value> values);
    // Every element, holes as undefined; charges the heap for the copy.
    std::vector<Value> toVector(Vm& vm);

    bool getSpecial(Vm&, String* key, Value& out) override;
    bool setSpecial(Vm&, String* key, const Value& value) override;
    bool deleteSpecial(Vm&, String* key) override;
    void enumerateSpecial(Vm&, std::vector<String*>& names) override;

    void trace(Tracer& t) override {
        Object::trace(t);
        t.markAll(dense_);
    }
    std::size_t extraBytes() const override {
        return Object::extraBytes() + dense_.capacity() * sizeof(Value);
    }

  private:
    std::vector<Value> dense_;
    std::uint32_t length_ = 0;
};

// The array index a name stands for ("0", "17"; not "01" or "-1").
std::optional<std::uint32_t> arrayIndex(std::string_view name);

}  // namespace swf::script
