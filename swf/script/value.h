#pragma once

// A script value: undefined, null, a boolean, a number, a string or an object, in 16 bytes.
// Strings and objects live on the script heap (heap.h); a Value does not own them, the
// collector keeps alive whatever a root or a live object reaches.

#include <cstdint>

namespace swf::script {

class String;
class Object;

enum class Type : std::uint8_t { Undefined, Null, Boolean, Number, String, Object };

class Value {
  public:
    constexpr Value() : type_(Type::Undefined), number_(0) {}
    static constexpr Value null() { return Value(Type::Null); }
    static constexpr Value boolean(bool b) {
        Value v(Type::Boolean);
        v.boolean_ = b;
        return v;
    }
    static constexpr Value number(double d) {
        Value v(Type::Number);
        v.number_ = d;
        return v;
    }
    // A null string or object gives undefined and null.
    static Value string(String* s) {
        if (!s) return Value();
        Value v(Type::String);
        v.string_ = s;
        return v;
    }
    static Value object(Object* o) {
        if (!o) return null();
        Value v(Type::Object);
        v.object_ = o;
        return v;
    }

    Type type() const { return type_; }
    bool isUndefined() const { return type_ == Type::Undefined; }
    bool isNull() const { return type_ == Type::Null; }
    bool isNullish() const { return type_ <= Type::Null; }
    bool isBoolean() const { return type_ == Type::Boolean; }
    bool isNumber() const { return type_ == Type::Number; }
    bool isString() const { return type_ == Type::String; }
    bool isObject() const { return type_ == Type::Object; }

    bool asBoolean() const { return boolean_; }
    double asNumber() const { return number_; }
    String* asString() const { return string_; }
    Object* asObject() const { return object_; }
    // The object, or null for any other type.
    Object* objectOrNull() const { return type_ == Type::Object ? object_ : nullptr; }

  private:
    explicit constexpr Value(Type t) : type_(t), number_(0) {}
    Type type_;
    union {
        double number_;
        bool boolean_;
        String* string_;
        Object* object_;
    };
};

static_assert(sizeof(Value) == 16);

}  // namespace swf::script
