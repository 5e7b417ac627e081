// AMF0 values as script tags hold them, and bounded answers for hostile ones.

#include <gtest/gtest.h>

#include "swf/video/amf0.h"
#include "swf/video/flv_file.h"
#include "video_writer.h"

namespace swf::video {
namespace {

using testing::Bytes;
namespace amf = testing::amf;
using Type = AmfValue::Type;

std::optional<AmfValue> read(const Bytes& b) {
    std::span<const std::uint8_t> data(b);
    return readAmf0(data);
}

TEST(Amf0, ReadsEveryKindOfValueInAnObject) {
    Bytes date = {11};
    const Bytes ms = amf::number(1000);
    date.insert(date.end(), ms.begin() + 1, ms.end());
    date.insert(date.end(), {0, 0});
    Bytes longString = {12, 0, 0, 0, 3, 'a', 'b', 'c'};
    const Bytes in = amf::object({
        {"n", amf::number(-1.5)},
        {"b", amf::boolean(true)},
        {"s", amf::string("text")},
        {"z", amf::null()},
        {"inner", amf::object({{"x", amf::number(3)}})},
        {"list", amf::strictArray({amf::number(1), amf::string("two")})},
        {"map", amf::ecmaArray({{"k", amf::number(7)}})},
        {"when", date},
        {"long", longString},
    });
    std::span<const std::uint8_t> data(in);
    const auto v = readAmf0(data);
    ASSERT_TRUE(v);
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(v->type, Type::Object);
    EXPECT_EQ(v->numberAt("n"), -1.5);
    EXPECT_TRUE(v->get("b")->boolean);
    EXPECT_EQ(v->get("s")->string, "text");
    EXPECT_EQ(v->get("z")->type, Type::Null);
    EXPECT_EQ(v->get("inner")->numberAt("x"), 3);
    ASSERT_EQ(v->get("list")->members.size(), 2u);
    EXPECT_EQ(v->get("list")->members[1].second.string, "two");
    EXPECT_EQ(v->get("map")->numberAt("k"), 7);
    EXPECT_EQ(v->get("when")->type, Type::Date);
    EXPECT_EQ(v->get("when")->number, 1000);
    EXPECT_EQ(v->get("long")->string, "abc");
    EXPECT_EQ(v->get("missing"), nullptr);
    EXPECT_EQ(v->numberAt("s", 42), 42);  // not a number
}

TEST(Amf0, EcmaArrayWithoutEndMarkerEndsWithTheData) {
    const auto v = read(amf::ecmaArray({{"duration", amf::number(9)}}, false));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->numberAt("duration"), 9);
}

TEST(Amf0, HostileValuesAreRefused) {
    Bytes deep;
    for (int i = 0; i < 10000; ++i) deep.insert(deep.end(), {3, 0, 1, 'a'});
    deep.push_back(5);
    const Bytes hugeArray = {10, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    const Bytes shortString = {2, 0, 10, 'a', 'b'};
    const Bytes unknownMarker = {0x42};
    const Bytes shortNumber = {0, 1, 2};
    for (const Bytes& b :
         std::vector<Bytes>{deep, hugeArray, shortString, unknownMarker, shortNumber})
        EXPECT_FALSE(read(b));
    // Many values at little depth run into the count limit.
    Bytes wide = {10, 0, 1, 0, 0};
    for (int i = 0; i < 65536; ++i) wide.push_back(5);
    AmfLimits limits;
    limits.maxValues = 1000;
    std::span<const std::uint8_t> data(wide);
    EXPECT_FALSE(readAmf0(data, limits));
}

TEST(FlvMetadata, OnlyOnMetaDataIsMetadata) {
    Bytes cue = amf::string("onCuePoint");
    const Bytes values = amf::object({{"time", amf::number(1)}});
    cue.insert(cue.end(), values.begin(), values.end());
    EXPECT_FALSE(readMetadata(cue));
    Bytes meta = amf::string("onMetaData");
    meta.insert(meta.end(), values.begin(), values.end());
    ASSERT_TRUE(readMetadata(meta));
    EXPECT_EQ(readMetadata(meta)->values.numberAt("time"), 1);
    Bytes notObject = amf::string("onMetaData");
    notObject.push_back(5);
    EXPECT_FALSE(readMetadata(notObject));
}

}  // namespace
}  // namespace swf::video
