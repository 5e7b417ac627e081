#include "swf/format/amf0.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "swf/format/error.h"

namespace swf::amf0 {

namespace {

enum Marker : std::uint8_t {
    kNumber = 0x00,
    kBoolean = 0x01,
    kString = 0x02,
    kObject = 0x03,
    kMovieClip = 0x04,  // reserved, never written
    kNull = 0x05,
    kUndefined = 0x06,
    kReference = 0x07,
    kEcmaArray = 0x08,
    kObjectEnd = 0x09,
    kStrictArray = 0x0A,
    kDate = 0x0B,
    kLongString = 0x0C,
    kUnsupported = 0x0D,
    kRecordSet = 0x0E,  // reserved
    kXmlDocument = 0x0F,
    kTypedObject = 0x10,
    kAvmPlus = 0x11,  // switch to AMF3
};

constexpr std::size_t kShortLimit = 0xFFFF;

Value withType(Type type) {
    Value v;
    v.type = type;
    return v;
}

}  // namespace

const char* typeName(Type type) {
    switch (type) {
        case Type::Number:
            return "number";
        case Type::Boolean:
            return "boolean";
        case Type::String:
            return "string";
        case Type::LongString:
            return "long string";
        case Type::Object:
            return "object";
        case Type::Null:
            return "null";
        case Type::Undefined:
            return "undefined";
        case Type::Reference:
            return "reference";
        case Type::EcmaArray:
            return "ECMA array";
        case Type::StrictArray:
            return "strict array";
        case Type::Date:
            return "date";
        case Type::XmlDocument:
            return "XML document";
        case Type::TypedObject:
            return "typed object";
    }
    return "value";
}

Value Value::makeNumber(double v) {
    Value r = withType(Type::Number);
    r.number = v;
    return r;
}

Value Value::makeBoolean(bool v) {
    Value r = withType(Type::Boolean);
    r.boolean = v;
    return r;
}

Value Value::makeString(std::string v) {
    Value r = withType(v.size() > kShortLimit ? Type::LongString : Type::String);
    r.text = std::move(v);
    return r;
}

Value Value::makeNull() {
    return withType(Type::Null);
}
Value Value::makeUndefined() {
    return withType(Type::Undefined);
}

Value Value::makeReference(std::uint16_t index) {
    Value r = withType(Type::Reference);
    r.reference = index;
    return r;
}

Value Value::makeObject() {
    return withType(Type::Object);
}
Value Value::makeEcmaArray() {
    return withType(Type::EcmaArray);
}
Value Value::makeStrictArray() {
    return withType(Type::StrictArray);
}
Value Value::makeTypedObject(std::string className) {
    return makeTypedObject(std::move(className), {});
}

Value Value::makeObject(std::vector<Property> props) {
    Value r = withType(Type::Object);
    r.properties = std::move(props);
    return r;
}

Value Value::makeEcmaArray(std::vector<Property> props) {
    Value r = withType(Type::EcmaArray);
    r.ecmaCount = static_cast<std::uint32_t>(std::min<std::size_t>(props.size(), 0xFFFFFFFFu));
    r.properties = std::move(props);
    return r;
}

Value Value::makeStrictArray(std::vector<Value> items) {
    Value r = withType(Type::StrictArray);
    r.elements = std::move(items);
    return r;
}

Value Value::makeDate(double ms, std::int16_t timezone) {
    Value r = withType(Type::Date);
    r.number = ms;
    r.timezone = timezone;
    return r;
}

Value Value::makeXml(std::string xml) {
    Value r = withType(Type::XmlDocument);
    r.text = std::move(xml);
    return r;
}

Value Value::makeTypedObject(std::string className, std::vector<Property> props) {
    Value r = withType(Type::TypedObject);
    r.text = std::move(className);
    r.properties = std::move(props);
    return r;
}

bool Value::operator==(const Value& other) const {
    return type == other.type && number == other.number && boolean == other.boolean &&
           timezone == other.timezone && reference == other.reference && text == other.text &&
           properties == other.properties && elements == other.elements &&
           ecmaCount == other.ecmaCount;
}

bool Value::isComplex() const {
    return hasProperties() || type == Type::StrictArray;
}

bool Value::hasProperties() const {
    return type == Type::Object || type == Type::EcmaArray || type == Type::TypedObject;
}

const Value* Value::find(std::string_view name) const {
    for (const Property& p : properties)
        if (p.name == name) return &p.value;
    return nullptr;
}

// ---- Decoder -------------------------------------------------------------------------------

Decoder::Decoder(std::span<const std::uint8_t> data, Limits limits, std::size_t base)
    : data_(data), limits_(limits), base_(base) {}

void Decoder::truncated(std::size_t wanted) const {
    throw FormatError(
        ErrorKind::Truncated, offset(),
        "AMF0 data ends " + std::to_string(wanted - remaining()) + " bytes short of a field");
}

void Decoder::malformed(const std::string& message) const {
    throw FormatError(ErrorKind::Malformed, offset(), "AMF0: " + message);
}

std::span<const std::uint8_t> Decoder::readBytes(std::size_t n) {
    if (n > remaining()) truncated(n);
    auto out = data_.subspan(pos_, n);
    pos_ += n;
    return out;
}

std::uint8_t Decoder::readU8() {
    return readBytes(1)[0];
}

std::uint16_t Decoder::readU16() {
    auto b = readBytes(2);
    return static_cast<std::uint16_t>(b[0] << 8 | b[1]);
}

std::uint32_t Decoder::readU32() {
    auto b = readBytes(4);
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 |
           std::uint32_t{b[3]};
}

double Decoder::readDouble() {
    auto b = readBytes(8);
    std::uint64_t bits = 0;
    for (std::uint8_t byte : b) bits = bits << 8 | byte;
    return std::bit_cast<double>(bits);
}

std::string Decoder::readShortString() {
    auto b = readBytes(readU16());
    return std::string(b.begin(), b.end());
}

void Decoder::countValue() {
    if (++values_ > limits_.maxValues)
        malformed("more than " + std::to_string(limits_.maxValues) + " values");
}

Value Decoder::readValue() {
    return readValueAt(0);
}

void Decoder::readProperties(std::vector<Property>& out, std::size_t depth) {
    for (;;) {
        std::string name = readShortString();
        if (name.empty() && remaining() > 0 && data_[pos_] == kObjectEnd) {
            ++pos_;
            return;
        }
        Value v = readValueAt(depth);
        out.push_back({std::move(name), std::move(v)});
    }
}

Value Decoder::readValueAt(std::size_t depth) {
    if (depth > limits_.maxDepth)
        malformed("values nested deeper than " + std::to_string(limits_.maxDepth));
    countValue();
    const std::uint8_t marker = readU8();
    switch (marker) {
        case kNumber:
            return Value::makeNumber(readDouble());
        case kBoolean:
            return Value::makeBoolean(readU8() != 0);
        case kString: {
            Value v = withType(Type::String);
            v.text = readShortString();
            return v;
        }
        case kLongString:
        case kXmlDocument: {
            Value v = withType(marker == kLongString ? Type::LongString : Type::XmlDocument);
            auto b = readBytes(readU32());
            v.text.assign(b.begin(), b.end());
            return v;
        }
        case kNull:
            return Value::makeNull();
        case kUndefined:
            return Value::makeUndefined();
        case kReference: {
            const std::uint16_t index = readU16();
            // Only objects already begun can be meant; an object being read may name itself.
            if (index >= complexCount_)
                malformed("reference " + std::to_string(index) + " to an object not read yet");
            return Value::makeReference(index);
        }
        case kObject:
        case kEcmaArray:
        case kTypedObject: {
            Value v;
            if (marker == kObject) {
                v.type = Type::Object;
            } else if (marker == kEcmaArray) {
                v.type = Type::EcmaArray;
                v.ecmaCount = readU32();
            } else {
                v.type = Type::TypedObject;
                v.text = readShortString();
            }
            ++complexCount_;
            readProperties(v.properties, depth + 1);
            return v;
        }
        case kStrictArray: {
            Value v = withType(Type::StrictArray);
            const std::uint32_t count = readU32();
            // Every element takes at least its marker byte.
            if (count > remaining()) truncated(count);
            ++complexCount_;
            v.elements.reserve(count);
            for (std::uint32_t i = 0; i < count; ++i) v.elements.push_back(readValueAt(depth + 1));
            return v;
        }
        case kDate: {
            const double ms = readDouble();
            const auto tz = static_cast<std::int16_t>(readU16());
            return Value::makeDate(ms, tz);
        }
        case kObjectEnd:
            --pos_;
            malformed("object end outside an object");
        case kAvmPlus:
            --pos_;
            malformed("AMF3 values are not read");
        case kMovieClip:
        case kUnsupported:
        case kRecordSet:
        default:
            --pos_;
            malformed("unknown value type " + std::to_string(marker));
    }
}

// ---- Encoder -------------------------------------------------------------------------------

namespace {

[[noreturn]] void tooLarge(const std::string& message) {
    throw FormatError(ErrorKind::TooLarge, 0, "AMF0: " + message);
}

}  // namespace

void Encoder::writeU16(std::uint16_t v) {
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
    out_.push_back(static_cast<std::uint8_t>(v));
}

void Encoder::writeU32(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out_.push_back(static_cast<std::uint8_t>(v >> shift));
}

void Encoder::writeDouble(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int shift = 56; shift >= 0; shift -= 8)
        out_.push_back(static_cast<std::uint8_t>(bits >> shift));
}

void Encoder::writeBytes(std::span<const std::uint8_t> bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void Encoder::writeShortString(std::string_view text) {
    if (text.size() > kShortLimit)
        tooLarge("a name of " + std::to_string(text.size()) + " bytes (65535 at most)");
    writeU16(static_cast<std::uint16_t>(text.size()));
    out_.insert(out_.end(), text.begin(), text.end());
}

void Encoder::writeLength32(std::size_t n, const char* what) {
    if (n > 0xFFFFFFFFu) tooLarge(std::string(what) + " longer than 2^32 - 1");
    writeU32(static_cast<std::uint32_t>(n));
}

void Encoder::writeValue(const Value& value) {
    writeValueAt(value, 0);
}

void Encoder::writeProperties(const std::vector<Property>& props, std::size_t depth) {
    for (const Property& p : props) {
        // An empty name is kept: no value starts with the end marker, so it cannot end the
        // object early.
        writeShortString(p.name);
        writeValueAt(p.value, depth);
    }
    writeU16(0);
    writeU8(kObjectEnd);
}

void Encoder::writeValueAt(const Value& value, std::size_t depth) {
    if (depth > limits_.maxDepth)
        tooLarge("values nested deeper than " + std::to_string(limits_.maxDepth));
    switch (value.type) {
        case Type::Number:
            writeU8(kNumber);
            writeDouble(value.number);
            return;
        case Type::Boolean:
            writeU8(kBoolean);
            writeU8(value.boolean ? 1 : 0);
            return;
        case Type::String:
        case Type::LongString:
            if (value.type == Type::String && value.text.size() <= kShortLimit) {
                writeU8(kString);
                writeShortString(value.text);
            } else {
                writeU8(kLongString);
                writeLength32(value.text.size(), "a string");
                out_.insert(out_.end(), value.text.begin(), value.text.end());
            }
            return;
        case Type::XmlDocument:
            writeU8(kXmlDocument);
            writeLength32(value.text.size(), "an XML document");
            out_.insert(out_.end(), value.text.begin(), value.text.end());
            return;
        case Type::Null:
            writeU8(kNull);
            return;
        case Type::Undefined:
            writeU8(kUndefined);
            return;
        case Type::Reference:
            if (value.reference >= complexCount_)
                throw FormatError(ErrorKind::Malformed, out_.size(),
                                  "AMF0: reference " + std::to_string(value.reference) +
                                      " to an object not written yet");
            writeU8(kReference);
            writeU16(value.reference);
            return;
        case Type::Object:
            writeU8(kObject);
            ++complexCount_;
            writeProperties(value.properties, depth + 1);
            return;
        case Type::EcmaArray:
            writeU8(kEcmaArray);
            writeU32(value.ecmaCount);
            ++complexCount_;
            writeProperties(value.properties, depth + 1);
            return;
        case Type::TypedObject:
            writeU8(kTypedObject);
            writeShortString(value.text);
            ++complexCount_;
            writeProperties(value.properties, depth + 1);
            return;
        case Type::StrictArray:
            writeU8(kStrictArray);
            writeLength32(value.elements.size(), "an array");
            ++complexCount_;
            for (const Value& e : value.elements) writeValueAt(e, depth + 1);
            return;
        case Type::Date:
            writeU8(kDate);
            writeDouble(value.number);
            writeU16(static_cast<std::uint16_t>(value.timezone));
            return;
    }
}

// ---- whole values ----------------------------------------------------------------------------

Value decode(std::span<const std::uint8_t> data, Limits limits) {
    Decoder d(data, limits);
    Value v = d.readValue();
    if (!d.atEnd())
        throw FormatError(ErrorKind::Malformed, d.offset(),
                          "AMF0: " + std::to_string(d.remaining()) + " bytes after the value");
    return v;
}

std::vector<std::uint8_t> encode(const Value& value, Limits limits) {
    Encoder e(limits);
    e.writeValue(value);
    return e.take();
}

void collectComplexValues(const Value& root, std::vector<const Value*>& table) {
    if (!root.isComplex()) return;
    table.push_back(&root);
    for (const Property& p : root.properties) collectComplexValues(p.value, table);
    for (const Value& e : root.elements) collectComplexValues(e, table);
}

}  // namespace swf::amf0
