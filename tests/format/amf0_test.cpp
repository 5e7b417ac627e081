#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "swf/format/amf0.h"
#include "swf/format/error.h"

namespace swf::amf0 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A value of every type, nested so that each kind of container holds the others.
Value everyType() {
    std::vector<Property> inner = {
        {"n", Value::makeNumber(-2.5)},
        {"b", Value::makeBoolean(true)},
        {"s", Value::makeString("caf\xC3\xA9")},
        {"nul", Value::makeNull()},
        {"und", Value::makeUndefined()},
        {"d", Value::makeDate(1.2345e12, -60)},
        {"x", Value::makeXml("<a b=\"1\"><c/></a>")},
        {"", Value::makeString("empty name")},
    };
    Value typed = Value::makeTypedObject("com.example.Score", {{"points", Value::makeNumber(9)}});
    Value arr = Value::makeStrictArray({Value::makeNumber(1), Value::makeString("two"),
                                        Value::makeObject(inner), Value::makeReference(0)});
    Value ecma = Value::makeEcmaArray({{"0", Value::makeNumber(0)}, {"length", arr}});
    return Value::makeObject({{"inner", Value::makeObject(inner)},
                              {"typed", typed},
                              {"ecma", ecma},
                              {"long", Value::makeString(std::string(70000, 'z'))},
                              {"self", Value::makeReference(0)}});
}

TEST(Amf0, HandCheckedEncodings) {
    struct Case {
        const char* what;
        Value value;
        Bytes bytes;
    };
    const Case cases[] = {
        {"number", Value::makeNumber(1.5), {0x00, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0}},
        {"boolean", Value::makeBoolean(true), {0x01, 0x01}},
        {"string", Value::makeString("hi"), {0x02, 0x00, 0x02, 'h', 'i'}},
        {"null", Value::makeNull(), {0x05}},
        {"undefined", Value::makeUndefined(), {0x06}},
        {"object",
         Value::makeObject({{"a", Value::makeBoolean(false)}}),
         {0x03, 0x00, 0x01, 'a', 0x01, 0x00, 0x00, 0x00, 0x09}},
        {"ECMA array",
         Value::makeEcmaArray({{"k", Value::makeNull()}}),
         {0x08, 0, 0, 0, 1, 0x00, 0x01, 'k', 0x05, 0x00, 0x00, 0x09}},
        {"strict array",
         Value::makeStrictArray({Value::makeNull(), Value::makeUndefined()}),
         {0x0A, 0, 0, 0, 2, 0x05, 0x06}},
        {"date", Value::makeDate(0, 1), {0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01}},
        {"xml", Value::makeXml("<a/>"), {0x0F, 0, 0, 0, 4, '<', 'a', '/', '>'}},
        {"typed object",
         Value::makeTypedObject("C", {}),
         {0x10, 0x00, 0x01, 'C', 0x00, 0x00, 0x09}},
        {"self reference",
         Value::makeObject({{"me", Value::makeReference(0)}}),
         {0x03, 0x00, 0x02, 'm', 'e', 0x07, 0x00, 0x00, 0x00, 0x00, 0x09}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encode(c.value), c.bytes) << c.what;
        EXPECT_EQ(decode(c.bytes), c.value) << c.what;
    }
}

TEST(Amf0, EveryTypeRoundTripsToTheSameBytes) {
    const Value v = everyType();
    const Bytes bytes = encode(v);
    const Value back = decode(bytes);
    EXPECT_EQ(back, v);
    EXPECT_EQ(encode(back), bytes);
    EXPECT_EQ(back.find("long")->type, Type::LongString);
    EXPECT_EQ(back.find("long")->text.size(), 70000u);
    EXPECT_EQ(back.find("inner")->find("d")->timezone, -60);
    EXPECT_EQ(back.find("typed")->text, "com.example.Score");
    ASSERT_NE(back.find("inner")->find(""), nullptr);
}

TEST(Amf0, SpecialNumbersKeepTheirBits) {
    for (double d :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -0.0,
          std::numeric_limits<double>::denorm_min(), 1e308}) {
        const Value back = decode(encode(Value::makeNumber(d)));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back.number), std::bit_cast<std::uint64_t>(d)) << d;
    }
}

TEST(Amf0, ShortStringsReadAsLongKeepTheirMarker) {
    const Bytes b = {0x0C, 0, 0, 0, 2, 'o', 'k'};
    const Value v = decode(b);
    EXPECT_EQ(v.type, Type::LongString);
    EXPECT_TRUE(v.isString());
    EXPECT_EQ(v.text, "ok");
    EXPECT_EQ(encode(v), b);
}

TEST(Amf0, ReferencesNumberComplexValuesInReadOrder) {
    // The root object is 0, its "a" array 1, the object inside the array 2; "c" points at 2.
    const Value root = Value::makeObject(
        {{"a", Value::makeStrictArray({Value::makeObject({{"x", Value::makeNumber(1)}})})},
         {"b", Value::makeReference(1)},
         {"c", Value::makeReference(2)}});
    const Value back = decode(encode(root));
    std::vector<const Value*> table;
    collectComplexValues(back, table);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[back.find("b")->reference], back.find("a"));
    EXPECT_EQ(table[back.find("c")->reference]->find("x")->number, 1);
}

TEST(Amf0, DecoderReadsValuesInSequenceSharingOneTable) {
    Encoder e;
    e.writeValue(Value::makeString("onMetaData"));
    e.writeValue(Value::makeEcmaArray({{"duration", Value::makeNumber(12.5)}}));
    e.writeValue(Value::makeReference(0));
    Decoder d(e.bytes());
    EXPECT_EQ(d.readValue().text, "onMetaData");
    EXPECT_EQ(d.readValue().find("duration")->number, 12.5);
    EXPECT_EQ(d.readValue().reference, 0);
    EXPECT_TRUE(d.atEnd());
    EXPECT_EQ(d.complexCount(), 1u);
}

TEST(Amf0, EveryTruncationFailsCleanly) {
    const Bytes bytes = encode(everyType());
    for (std::size_t n = 0; n < bytes.size(); n += (n < 400 ? 1 : 997)) {
        const Bytes prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        try {
            decode(prefix);
            ADD_FAILURE() << "a prefix of " << n << " bytes decoded";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Truncated) << n << ": " << e.what();
            EXPECT_LE(e.offset(), n);
        }
    }
}

TEST(Amf0, HostileInputIsRefused) {
    Bytes deep;
    for (int i = 0; i < 100; ++i) deep.insert(deep.end(), {0x0A, 0, 0, 0, 1});
    deep.push_back(0x05);
    Bytes deepObjects;
    for (int i = 0; i < 100; ++i) deepObjects.insert(deepObjects.end(), {0x03, 0x00, 0x01, 'o'});
    struct Case {
        const char* what;
        Bytes bytes;
        ErrorKind kind;
    };
    const Case cases[] = {
        {"empty", {}, ErrorKind::Truncated},
        {"huge strict array", {0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0x05}, ErrorKind::Truncated},
        {"huge long string", {0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}, ErrorKind::Truncated},
        {"huge xml", {0x0F, 0x80, 0, 0, 0}, ErrorKind::Truncated},
        {"short string past end", {0x02, 0x00, 0x05, 'a'}, ErrorKind::Truncated},
        {"unterminated object", {0x03, 0x00, 0x01, 'a', 0x05}, ErrorKind::Truncated},
        {"arrays nested too deep", deep, ErrorKind::Malformed},
        {"objects nested too deep", deepObjects, ErrorKind::Malformed},
        {"reference before any object", {0x07, 0x00, 0x00}, ErrorKind::Malformed},
        {"reference past the table", {0x0A, 0, 0, 0, 1, 0x07, 0x00, 0x01}, ErrorKind::Malformed},
        {"movie clip", {0x04}, ErrorKind::Malformed},
        {"unsupported", {0x0D}, ErrorKind::Malformed},
        {"record set", {0x0E}, ErrorKind::Malformed},
        {"AMF3 switch", {0x11, 0x01}, ErrorKind::Malformed},
        {"stray object end", {0x09}, ErrorKind::Malformed},
        {"unknown marker", {0x7F}, ErrorKind::Malformed},
        {"bytes after the value", {0x05, 0x05}, ErrorKind::Malformed},
    };
    for (const Case& c : cases) {
        try {
            decode(c.bytes);
            ADD_FAILURE() << c.what << " decoded";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.what << ": " << e.what();
        }
    }
}

TEST(Amf0, ValueCountIsBounded) {
    // 1000 nulls in an array fit the default limits and not a limit of 100.
    Bytes b = {0x0A, 0x00, 0x00, 0x03, 0xE8};
    b.insert(b.end(), 1000, 0x05);
    EXPECT_EQ(decode(b).elements.size(), 1000u);
    Limits tight;
    tight.maxValues = 100;
    EXPECT_THROW(decode(b, tight), FormatError);
}

TEST(Amf0, EncoderRefusesWhatAmf0CannotSay) {
    Value longName = Value::makeObject({{std::string(70000, 'n'), Value::makeNull()}});
    Value forward = Value::makeStrictArray({Value::makeReference(1)});
    Value deep = Value::makeNull();
    for (int i = 0; i < 80; ++i) deep = Value::makeStrictArray({deep});
    struct Case {
        const char* what;
        const Value& value;
        ErrorKind kind;
    };
    const Case cases[] = {{"long name", longName, ErrorKind::TooLarge},
                          {"forward reference", forward, ErrorKind::Malformed},
                          {"deep", deep, ErrorKind::TooLarge}};
    for (const Case& c : cases) {
        try {
            encode(c.value);
            ADD_FAILURE() << c.what << " encoded";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.what;
        }
    }
    // A string of more than 65535 bytes made as a plain String still encodes, as a long one.
    Value big;
    big.type = Type::String;
    big.text = std::string(65536, 'q');
    EXPECT_EQ(encode(big)[0], 0x0C);
}

}  // namespace
}  // namespace swf::amf0
