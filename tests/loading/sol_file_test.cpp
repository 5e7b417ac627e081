/*
 * Checks the SOL writer and reader against one file spelled out byte by byte and against each
 * other. A sample of thirteen pairs goes through a full round trip, then supplies the bytes that
 * the damage test alters or cuts. The reader must either give back whole pairs or throw
 * FormatError.
 */
#include <gtest/gtest.h>

#include "swf/format/error.h"
#include "swf/loading/sol_file.h"

namespace swf::loading {
namespace {

using amf0::Property;
using amf0::Value;
using Bytes = std::vector<std::uint8_t>;

// The order of the pairs matters, because a reference names an object by its place in the file:
// player is the first object, so it is number 0, and its own best member points back at it, which
// makes a cycle.
SolFile everyTypeFile() {
    SolFile f;
    f.name = "saves/game";
    Value player = Value::makeObject({{"name", Value::makeString("Ann")},
                                      {"lives", Value::makeNumber(3)},
                                      {"best", Value::makeReference(0)}});
    // The story has 66000 bytes because a short AMF0 string holds at most 65535, so this pair
    // needs the long form.
    f.data = {
        {"score", Value::makeNumber(12345.5)},
        {"muted", Value::makeBoolean(false)},
        {"title", Value::makeString("\xE6\x97\xA5\xE6\x9C\xAC")},
        {"story", Value::makeString(std::string(66000, 's'))},
        {"player", player},
        {"same", Value::makeReference(0)},  // names the player of the pair before
        {"nothing", Value::makeNull()},
        {"unset", Value::makeUndefined()},
        {"levels", Value::makeStrictArray({Value::makeNumber(1), Value::makeString("b")})},
        {"table", Value::makeEcmaArray({{"k", Value::makeBoolean(true)}})},
        {"when", Value::makeDate(1700000000000.0)},
        {"doc", Value::makeXml("<save slot=\"1\"/>")},
        {"typed", Value::makeTypedObject("Point", {{"x", Value::makeNumber(1)}})},
    };
    return f;
}

TEST(SolFile, HandCheckedBytes) {
    SolFile f;
    f.name = "hi";
    f.data = {{"a", Value::makeBoolean(true)}};
    // The length field holds 24 because it counts only what follows it: 30 bytes less 2 of magic
    // and its own 4.
    const Bytes expected = {0x00, 0xBF, 0, 0, 0,    24,   'T',  'C',  'S',  'O',
                            0x00, 0x04, 0, 0, 0,    0,    0x00, 2,    'h',  'i',
                            0,    0,    0, 0, 0x00, 0x01, 'a',  0x01, 0x01, 0x00};
    ASSERT_EQ(expected.size(), 30u);
    EXPECT_EQ(writeSolFile(f), expected);
    EXPECT_EQ(readSolFile(expected), f);
}

TEST(SolFile, EveryValueTypeRoundTrips) {
    const SolFile f = everyTypeFile();
    const Bytes bytes = writeSolFile(f);
    const SolFile back = readSolFile(bytes);
    EXPECT_EQ(back, f);
    EXPECT_EQ(writeSolFile(back), bytes);
}

TEST(SolFile, DamageIsRefused) {
    const Bytes good = writeSolFile(everyTypeFile());
    auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    Bytes noPad = writeSolFile(SolFile{"n", {{"a", Value::makeNull()}}});
    // The only pair ends the file, so the last byte is the zero that must close it.
    noPad.back() = 0x07;
    Bytes amf3 = writeSolFile(SolFile{"n", {}});
    // Without pairs the file ends in its header, whose last byte is the AMF version.
    amf3.back() = 3;
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"magic", changed(1, 0xBE)},
        {"length", changed(5, static_cast<std::uint8_t>(good[5] + 1))},
        {"signature", changed(6, 'X')},
        {"no zero byte after a pair", noPad},
        {"AMF3 body", amf3},
    };
    for (const Case& c : cases) EXPECT_THROW(readSolFile(c.bytes), FormatError) << c.what;
    // Cut short with the length mended to match: either refused, or (cut between two pairs)
    // the pairs before the cut.
    const SolFile whole = everyTypeFile();
    // The cuts start at 6, the smallest size with a whole length field. The step is 1 below 64
    // bytes and then grows, so the header is cut at each byte and the long story only now and
    // then.
    for (std::size_t n = 6; n < good.size(); n += 1 + n / 64) {
        Bytes prefix(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        for (int i = 0; i < 4; ++i)
            prefix[2 + i] = static_cast<std::uint8_t>((n - 6) >> (24 - 8 * i));
        try {
            const SolFile part = readSolFile(prefix);
            ASSERT_LT(part.data.size(), whole.data.size()) << n;
            for (std::size_t i = 0; i < part.data.size(); ++i)
                EXPECT_EQ(part.data[i], whole.data[i]);
        } catch (const FormatError&) {
        }
    }
}

}  // namespace
}  // namespace swf::loading
