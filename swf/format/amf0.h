#pragma once

// AMF0, the value encoding of FLV script data and of SharedObject (.sol) files.
//
// Values decode into a plain tree (swf::amf0::Value). AMF0 lets a later value stand for an
// earlier object, array or typed object by its place in the order they were read: such a value
// stays a Reference holding that index, so a tree never shares or loops and a consumer that
// wants the graph rebuilds it (complex values are numbered in the order a depth-first walk of
// the tree meets them, parents before their members, across every value one Decoder read).
//
// Everything is big-endian. Input is untrusted: the decoder bounds nesting, the number of values
// and every count against the bytes present, and refuses references to objects not read yet.
// Failures throw swf::FormatError (Truncated or Malformed) with the offset in the input.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace swf::amf0 {

enum class Type : std::uint8_t {
    Number,
    Boolean,
    String,      // up to 65535 bytes
    LongString,  // the same with a 32-bit length
    Object,
    Null,
    Undefined,
    Reference,
    EcmaArray,
    StrictArray,
    Date,
    XmlDocument,
    TypedObject,
};

const char* typeName(Type type);

struct Property;

struct Value {
    Type type = Type::Undefined;
    double number = 0;                 // Number; Date: milliseconds since 1970 UTC
    bool boolean = false;              // Boolean
    std::int16_t timezone = 0;         // Date: minutes, as stored (readers ignore it)
    std::uint16_t reference = 0;       // Reference: index of an earlier complex value
    std::string text;                  // String, LongString, XmlDocument; TypedObject: class
    std::vector<Property> properties;  // Object, EcmaArray, TypedObject, in stored order
    std::vector<Value> elements;       // StrictArray
    std::uint32_t ecmaCount = 0;       // EcmaArray: the stored count (a hint only)

    static Value makeNumber(double v);
    static Value makeBoolean(bool v);
    // A String, or a LongString when the text does not fit 16 bits.
    static Value makeString(std::string v);
    static Value makeNull();
    static Value makeUndefined();
    static Value makeReference(std::uint16_t index);
    static Value makeObject();
    static Value makeObject(std::vector<Property> props);
    static Value makeEcmaArray();
    static Value makeEcmaArray(std::vector<Property> props);
    static Value makeStrictArray();
    static Value makeStrictArray(std::vector<Value> items);
    static Value makeDate(double ms, std::int16_t timezone = 0);
    static Value makeXml(std::string xml);
    static Value makeTypedObject(std::string className);
    static Value makeTypedObject(std::string className, std::vector<Property> props);

    bool isString() const { return type == Type::String || type == Type::LongString; }
    // Object, EcmaArray, TypedObject and StrictArray take a place in the reference table.
    bool isComplex() const;
    bool hasProperties() const;
    // The first property of that name, or nullptr.
    const Value* find(std::string_view name) const;

    // Field by field (so a NaN number differs from itself, as doubles do).
    bool operator==(const Value& other) const;
};

struct Property {
    std::string name;
    Value value;
    bool operator==(const Property& other) const = default;
};

struct Limits {
    std::size_t maxDepth = 64;         // nesting of objects and arrays
    std::size_t maxValues = 1u << 20;  // values in all, across one Decoder
};

// Reads values one after the other from a span (kept, not copied).
class Decoder {
  public:
    explicit Decoder(std::span<const std::uint8_t> data, Limits limits = {}, std::size_t base = 0);

    Value readValue();
    // A bare UTF-8 string with a 16-bit length (property names, .sol names).
    std::string readShortString();
    std::uint8_t readU8();
    std::uint16_t readU16();
    std::uint32_t readU32();
    double readDouble();
    std::span<const std::uint8_t> readBytes(std::size_t n);

    bool atEnd() const { return pos_ >= data_.size(); }
    std::size_t remaining() const { return data_.size() - pos_; }
    std::size_t offset() const { return base_ + pos_; }
    // Complex values read so far (the size of the reference table).
    std::size_t complexCount() const { return complexCount_; }

  private:
    Value readValueAt(std::size_t depth);
    void readProperties(std::vector<Property>& out, std::size_t depth);
    void countValue();
    [[noreturn]] void truncated(std::size_t wanted) const;
    [[noreturn]] void malformed(const std::string& message) const;

    std::span<const std::uint8_t> data_;
    Limits limits_;
    std::size_t base_;
    std::size_t pos_ = 0;
    std::size_t values_ = 0;
    std::size_t complexCount_ = 0;
};

// Appends values to a byte buffer. Refuses (swf::FormatError, TooLarge) what AMF0 cannot say: a
// property name over 65535 bytes, more than 2^32 - 1 items, nesting beyond the limit.
class Encoder {
  public:
    explicit Encoder(Limits limits = {}) : limits_(limits) {}

    void writeValue(const Value& value);
    void writeShortString(std::string_view text);
    void writeU8(std::uint8_t v) { out_.push_back(v); }
    void writeU16(std::uint16_t v);
    void writeU32(std::uint32_t v);
    void writeDouble(double v);
    void writeBytes(std::span<const std::uint8_t> bytes);

    const std::vector<std::uint8_t>& bytes() const { return out_; }
    std::vector<std::uint8_t> take() { return std::move(out_); }

  private:
    void writeValueAt(const Value& value, std::size_t depth);
    void writeProperties(const std::vector<Property>& props, std::size_t depth);
    void writeLength32(std::size_t n, const char* what);

    Limits limits_;
    std::vector<std::uint8_t> out_;
    std::size_t complexCount_ = 0;
};

// One value from a whole span (trailing bytes are an error), and one value to bytes.
Value decode(std::span<const std::uint8_t> data, Limits limits = {});
std::vector<std::uint8_t> encode(const Value& value, Limits limits = {});

// Appends the complex values of a tree in reference-table order (see the top of this file):
// after collecting every value a Decoder read, entry i is what Reference i stands for.
void collectComplexValues(const Value& root, std::vector<const Value*>& table);

}  // namespace swf::amf0
