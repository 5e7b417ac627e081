/*
 * Builds small movies in memory with MovieBuilder, parses them with parseMovie and checks how the
 * file header, its length field and its compression are handled. Damage before the tags can be
 * reached throws a FormatError with a kind and an offset, while damage further on gives a Movie
 * that keeps the earlier tags and a warning. Two tests overwrite bytes 4 to 7, which hold the
 * declared length as a 32-bit number counting the uncompressed file.
 */
#include <gtest/gtest.h>

#include "swf/format/movie.h"
#include "swf_writer.h"

namespace swf {
namespace {

using testing::Bytes;
using testing::MovieBuilder;

TEST(Header, EachCompressionReadsTheSameMovie) {
    for (auto c :
         {testing::Compression::None, testing::Compression::Zlib, testing::Compression::Lzma}) {
        Bytes file = MovieBuilder()
                         .version(c == testing::Compression::Lzma ? 13 : 7)
                         .compression(c)
                         .stage({0, 640 * 20, -20, 480 * 20})
                         .frameRate(29.97)
                         .background(10, 20, 30)
                         .showFrame()
                         .showFrame()
                         .build();
        Movie m = parseMovie(file);
        // The cast needs the writer's and the parser's Compression enumerators to have the same
        // numbers.
        EXPECT_EQ(m.header.compression, static_cast<Compression>(c));
        EXPECT_EQ(m.header.stage, (Rect{0, 640 * 20, -20, 480 * 20}));
        // 29.97 * 256 is 7672.32; the header holds the whole part, 7672.
        EXPECT_EQ(m.header.frameRateFixed, 0x1DF8);  // 29.97 in 8.8
        EXPECT_EQ(m.header.frameCount, 2);
        EXPECT_EQ(m.timeline.frames.size(), 2u);
        ASSERT_TRUE(m.background);
        EXPECT_EQ(*m.background, (Rgba{10, 20, 30, 255}));
        EXPECT_EQ(m.actualLength, m.header.declaredLength);
        EXPECT_TRUE(m.warnings.empty());
    }
}

TEST(Header, FatalErrorsCarryTheirKindAndOffset) {
    Bytes good = MovieBuilder().build();
    auto withByte = [&](std::size_t i, std::uint8_t v) {
        Bytes b = good;
        b[i] = v;
        return b;
    };
    auto withLength = [&](std::uint32_t len) {
        Bytes b = good;
        // Lowest byte first: 9 becomes 09 00 00 00 at offsets 4 to 7.
        for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<std::uint8_t>(len >> (8 * i));
        return b;
    };
    struct Case {
        const char* name;
        Bytes file;
        ErrorKind kind;
        std::size_t offset;
    };
    // The expected offset is where reading failed: 0 for a bad signature, 4 for a bad length
    // field, and the end of the data when it runs out, as in the 5-byte and 9-byte files.
    const Case cases[] = {
        {"empty", {}, ErrorKind::NotSwf, 0},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, ErrorKind::NotSwf, 0},
        {"unknown compression", withByte(0, 'X'), ErrorKind::UnsupportedCompression, 0},
        {"short signature", Bytes(good.begin(), good.begin() + 5), ErrorKind::DamagedHeader, 5},
        {"tiny length", withLength(9), ErrorKind::DamagedHeader, 4},
        {"length over cap", withLength(0xFFFFFFFF), ErrorKind::TooLarge, 4},
        {"ends in rectangle", Bytes(good.begin(), good.begin() + 9), ErrorKind::DamagedHeader, 9},
    };
    for (const auto& c : cases) {
        try {
            parseMovie(c.file);
            // Reached only when nothing was thrown. ADD_FAILURE does not end the test, so the
            // remaining cases still run.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.name << ": " << e.what();
            EXPECT_EQ(e.offset(), c.offset) << c.name << ": " << e.what();
        }
    }
}

TEST(Header, DamageInTheCompressedHeaderIsNamedAsSuch) {
    for (auto c : {testing::Compression::Zlib, testing::Compression::Lzma}) {
        Bytes file = MovieBuilder().compression(c).version(13).showFrame().build();
        Bytes damaged(file.begin(), file.begin() + 8);
        // The first eight bytes stay plain in a compressed file, so only what follows is replaced.
        // 0xFF is invalid for both codecs: a zlib stream needs 8 in the low four bits of its first
        // byte, and an LZMA properties byte must be below 225.
        damaged.insert(damaged.end(), 200, 0xFF);
        try {
            parseMovie(damaged);
            ADD_FAILURE() << "no error";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::DamagedHeader) << e.what();
            const std::string codec = c == testing::Compression::Zlib ? "zlib" : "LZMA";
            EXPECT_NE(e.detail().find(codec), std::string::npos) << e.what();
        }
    }
}

TEST(Header, CompressedBombIsRefusedAtTheCapQuickly) {
    // 64 MiB of zeros inside one tag compress to a few tens of kilobytes.
    Bytes zeros(64u << 20, 0);
    Bytes file = MovieBuilder()
                     .compression(testing::Compression::Zlib)
                     .tag(testing::kDefineBinaryData, zeros)
                     .build();
    ASSERT_LT(file.size(), 1u << 20);
    ReadLimits limits;
    limits.maxFileSize = 8u << 20;
    // Claimed length over the cap: refused before inflating anything.
    EXPECT_THROW(parseMovie(file, limits), FormatError);

    // Claiming little but holding much: inflation never passes the claimed length, and here
    // stops as soon as the tag is seen not to fit in it.
    Bytes lying = file;
    std::uint32_t small = 4u << 20;
    for (int i = 0; i < 4; ++i) lying[4 + i] = static_cast<std::uint8_t>(small >> (8 * i));
    Movie m = parseMovie(lying, limits);
    EXPECT_LE(m.actualLength, small);
    EXPECT_FALSE(m.warnings.empty());
    // The binary data tag was the only definition, and it does not fit in 4 MiB, so nothing is
    // defined.
    EXPECT_EQ(m.dictionary.size(), 0u);
}

TEST(Header, ShorterThanDeclaredKeepsWholeTags) {
    Bytes file = MovieBuilder().background(1, 2, 3).showFrame().showFrame().build();
    Bytes cut(file.begin(), file.end() - 3);  // loses the last ShowFrame's tail and End
    Movie m = parseMovie(cut);
    EXPECT_EQ(m.timeline.frames.size(), 1u);
    EXPECT_TRUE(m.background);
    ASSERT_FALSE(m.warnings.empty());
    // ShowFrame and End take two bytes each; the single byte left of the second ShowFrame still
    // counts in the length.
    EXPECT_EQ(m.actualLength, cut.size());
}

}  // namespace
}  // namespace swf

namespace swf {
namespace {

TEST(Header, DamagedZlibDataKeepsTheTagsBeforeIt) {
    // Text-like bytes, so that the damage lands in Huffman-coded data, not in a stored block.
    Bytes noise(20000);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<std::uint8_t>("the quick brown fox "[(i * i) % 20]);
    Bytes file = MovieBuilder()
                     .compression(testing::Compression::Zlib)
                     .background(1, 2, 3)
                     .showFrame()
                     .tag(testing::kDoAction, noise)
                     .showFrame()
                     .build();
    // XOR with a nonzero value changes all sixteen bytes. The first ShowFrame comes before the
    // damage and survives; the second comes after it and is lost.
    for (std::size_t i = file.size() / 2; i < file.size() / 2 + 16; ++i) file[i] ^= 0x5A;
    Movie m = parseMovie(file);
    EXPECT_EQ(m.timeline.frames.size(), 1u);
    ASSERT_FALSE(m.warnings.empty());
    EXPECT_NE(m.warnings[0].message.find("zlib"), std::string::npos) << m.warnings[0].message;
    EXPECT_LT(m.actualLength, m.header.declaredLength);
}

TEST(Header, PlainFileIsCutAtTheSizeCap) {
    Bytes file = MovieBuilder()
                     .showFrame()
                     .tag(testing::kDoAction, Bytes(5000, 0))
                     .showFrame()
                     .declaredLength(100)
                     .build();
    ReadLimits limits;
    limits.maxFileSize = 1000;
    Movie m = parseMovie(file, limits);
    // The cap of 1000 bounds the file, not the declared 100: bytes past the declared length are
    // still read. The 5000-byte tag then does not fit, so the ShowFrame after it is not reached.
    EXPECT_EQ(m.actualLength, 1000u);
    EXPECT_EQ(m.timeline.frames.size(), 1u);
    EXPECT_FALSE(m.warnings.empty());
}

}  // namespace
}  // namespace swf
