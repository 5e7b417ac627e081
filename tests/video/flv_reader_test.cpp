// The FLV reader: tags and metadata of well-made files, the same answers for bytes arriving in
// any pieces, and bounded answers for damaged and hostile files.

#include <gtest/gtest.h>

#include <algorithm>

#include "swf/format/amf0.h"
#include "swf/video/flv_file.h"
#include "swf/video/flv_reader.h"
#include "video_writer.h"

namespace swf::video {
namespace {

using amf0::Value;
using testing::Bytes;
using testing::FlvBuilder;

struct ReadTag {
    int type;
    std::uint32_t timestamp;
    Bytes body;
    bool operator==(const ReadTag&) const = default;
};

struct Read {
    std::vector<ReadTag> tags;
    std::vector<std::string> warnings;
    std::string failure;
    std::size_t mostBuffered = 0;
};

// Feeds the bytes in pieces of `piece` bytes, reading tags after each.
Read readAll(const Bytes& bytes, std::size_t piece, FlvLimits limits = {}) {
    FlvReader reader(limits);
    Read out;
    auto drain = [&] {
        while (auto tag = reader.next())
            out.tags.push_back(
                {int(tag->type), tag->timestamp, {tag->body.begin(), tag->body.end()}});
        out.mostBuffered = std::max(out.mostBuffered, reader.buffered());
    };
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        reader.feed(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
        drain();
    }
    reader.finish();
    drain();
    EXPECT_TRUE(reader.ended());
    out.warnings = reader.warnings();
    out.failure = reader.failure();
    return out;
}

bool warned(const Read& r, const std::string& what) {
    return std::any_of(r.warnings.begin(), r.warnings.end(),
                       [&](const std::string& w) { return w.find(what) != std::string::npos; });
}

Bytes metadataBody(std::vector<amf0::Property> members, const char* name = "onMetaData",
                   bool ecmaArray = true) {
    amf0::Encoder e;
    e.writeValue(Value::makeString(name));
    e.writeValue(ecmaArray ? Value::makeEcmaArray(std::move(members))
                           : Value::makeObject(std::move(members)));
    return e.take();
}

Bytes sampleFile() {
    FlvBuilder flv(true, true);
    flv.script(metadataBody({{"duration", Value::makeNumber(2.5)},
                             {"width", Value::makeNumber(320)},
                             {"height", Value::makeNumber(240)},
                             {"framerate", Value::makeNumber(25)},
                             {"videocodecid", Value::makeNumber(2)},
                             {"stereo", Value::makeBoolean(true)},
                             {"encoder", Value::makeString("test")}}));
    flv.tag(8, 0, {0x2E, 1, 2, 3});
    flv.video(0, 1, 2, {10, 11, 12});
    flv.video(40, 2, 2, {13});
    flv.video(0x01020304, 3, 2, {14, 15});  // past 24 bits: the extended byte counts
    return flv.bytes();
}

TEST(FlvReader, ReadsHeaderTagsAndTimesOfAWellMadeFile) {
    const Read r = readAll(sampleFile(), 1 << 20);
    EXPECT_TRUE(r.failure.empty());
    EXPECT_TRUE(r.warnings.empty());
    ASSERT_EQ(r.tags.size(), 5u);
    EXPECT_EQ(r.tags[0].type, 18);
    EXPECT_EQ(r.tags[1], (ReadTag{8, 0, {0x2E, 1, 2, 3}}));
    EXPECT_EQ(r.tags[2], (ReadTag{9, 0, {0x12, 10, 11, 12}}));
    EXPECT_EQ(r.tags[3], (ReadTag{9, 40, {0x22, 13}}));
    EXPECT_EQ(r.tags[4], (ReadTag{9, 0x01020304, {0x32, 14, 15}}));
}

TEST(FlvReader, GivesTheSameTagsHoweverTheBytesArrive) {
    const Bytes file = sampleFile();
    const Read whole = readAll(file, file.size());
    for (std::size_t piece : {1, 2, 3, 7, 11, 16, 100}) {
        const Read r = readAll(file, piece);
        EXPECT_EQ(r.tags, whole.tags) << "pieces of " << piece;
        EXPECT_EQ(r.warnings, whole.warnings) << "pieces of " << piece;
    }
}

TEST(FlvFile, IndexesVideoAndReadsMetadata) {
    const Bytes file = sampleFile();
    const FlvFile f = indexFlv(file);
    EXPECT_TRUE(f.header.hasAudio);
    EXPECT_TRUE(f.header.hasVideo);
    ASSERT_TRUE(f.metadata);
    EXPECT_EQ(f.metadata->duration, 2.5);
    EXPECT_EQ(f.metadata->width, 320);
    EXPECT_EQ(f.metadata->height, 240);
    EXPECT_EQ(f.metadata->frameRate, 25);
    EXPECT_EQ(f.metadata->videoCodecId, 2);
    EXPECT_EQ(f.metadata->audioCodecId, -1);
    ASSERT_NE(f.metadata->values.find("encoder"), nullptr);
    EXPECT_EQ(f.metadata->values.find("encoder")->text, "test");
    EXPECT_EQ(f.audioTags, 1u);
    ASSERT_EQ(f.video.size(), 3u);
    EXPECT_TRUE(f.video[0].key);
    EXPECT_FALSE(f.video[1].key);
    EXPECT_EQ(f.video[2].timestamp, 0x01020304u);
    EXPECT_EQ(Bytes(f.video[0].packet.begin(), f.video[0].packet.end()), (Bytes{10, 11, 12}));
    // Views into the caller's bytes.
    EXPECT_GE(f.video[0].packet.data(), file.data());
    EXPECT_LT(f.video[0].packet.data(), file.data() + file.size());
}

TEST(FlvMetadata, OnlyOnMetaDataIsMetadataAndDamageIsNone) {
    const std::vector<amf0::Property> members = {{"duration", Value::makeNumber(4)}};
    EXPECT_FALSE(readMetadata(metadataBody(members, "onCuePoint")));
    ASSERT_TRUE(readMetadata(metadataBody(members, "onMetaData", false)));
    EXPECT_EQ(readMetadata(metadataBody(members, "onMetaData", false))->duration, 4);
    Bytes cut = metadataBody(members);
    cut.resize(cut.size() - 5);
    EXPECT_FALSE(readMetadata(cut));
    amf0::Encoder notObject;
    notObject.writeValue(Value::makeString("onMetaData"));
    notObject.writeValue(Value::makeNull());
    EXPECT_FALSE(readMetadata(notObject.bytes()));
}

struct DamageCase {
    const char* name;
    Bytes bytes;
    std::size_t tags;     // tags still read
    const char* warning;  // one of the warnings, or "" for none
    const char* failure;  // "" for none
};

std::vector<DamageCase> damageCases() {
    const Bytes good = FlvBuilder().video(0, 1, 2, {1, 2}).bytes();
    auto withTail = [&](Bytes tail) {
        Bytes b = good;
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    Bytes cut = FlvBuilder().video(0, 1, 2, {1, 2}).video(10, 2, 2, {3, 4, 5, 6}).bytes();
    cut.resize(cut.size() - 6);
    Bytes noTrailer = good;
    noTrailer.resize(noTrailer.size() - 4);
    Bytes badOffset = good;
    badOffset[8] = 3;  // data offset inside the header
    return {
        {"not FLV", {'F', 'W', 'S', 1, 1, 0, 0, 0, 9, 0, 0, 0, 0}, 0, "", "not an FLV file"},
        {"too short", {'F', 'L'}, 0, "", "too short"},
        {"sizes disagree", FlvBuilder().tag(9, 0, {0x12, 1}, 99).video(5, 2, 2, {2}).bytes(), 2,
         "tag sizes disagree", ""},
        {"unknown tag", FlvBuilder().tag(7, 0, {1, 2, 3}).video(0, 1, 2, {1}).bytes(), 1,
         "unknown tag", ""},
        {"encrypted tag", FlvBuilder().tag(0x29, 0, {0x12, 1}).video(0, 1, 2, {1}).bytes(), 1,
         "encrypted", ""},
        {"last tag cut off", cut, 1, "cut off", ""},
        {"last tag without trailer", noTrailer, 1, "", ""},
        {"garbage after the tags", withTail({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 1,
         "cut off", ""},
        {"bad data offset", badOffset, 1, "data offset", ""},
    };
}

TEST(FlvReader, DamagedFilesKeepWhatIsWhole) {
    for (const DamageCase& c : damageCases()) {
        for (std::size_t piece : {std::size_t{1}, std::size_t{1} << 20}) {
            const Read r = readAll(c.bytes, piece);
            EXPECT_EQ(r.tags.size(), c.tags) << c.name;
            EXPECT_EQ(r.failure.find(c.failure) != std::string::npos, true)
                << c.name << ": " << r.failure;
            EXPECT_EQ(r.failure.empty(), std::string(c.failure).empty()) << c.name;
            if (*c.warning) {
                EXPECT_TRUE(warned(r, c.warning)) << c.name;
            } else {
                EXPECT_TRUE(r.warnings.empty()) << c.name;
            }
        }
    }
}

TEST(FlvReader, OversizedTagIsPassedOverWithoutHoldingIt) {
    FlvLimits limits;
    limits.maxTagSize = 1000;
    const Bytes big(100000, 0x55);
    const Bytes file = FlvBuilder().tag(9, 0, big).video(7, 1, 2, {9}).bytes();
    const Read r = readAll(file, 256, limits);
    ASSERT_EQ(r.tags.size(), 1u);
    EXPECT_EQ(r.tags[0].timestamp, 7u);
    EXPECT_TRUE(warned(r, "larger than the limit"));
    EXPECT_LT(r.mostBuffered, 2000u);
}

// Ten million one-byte video tags arriving without end: every tag comes out, the reader
// holds no more than the piece it was given, and it never claims to have ended.
TEST(FlvReader, TenMillionTinyTagsOfAStreamThatNeverEnds) {
    FlvBuilder head;
    Bytes piece;
    {
        FlvBuilder tags;
        for (int i = 0; i < 4096; ++i) tags.video(std::uint32_t(i), 2, 2, {});
        piece.assign(tags.bytes().begin() + 13, tags.bytes().end());  // without the header
    }
    FlvReader reader;
    reader.feed(head.bytes());
    std::size_t count = 0, mostBuffered = 0;
    constexpr std::size_t kTags = 10'000'000;
    for (std::size_t fed = 0; fed < kTags; fed += 4096) {
        reader.feed(piece);
        while (auto tag = reader.next()) ++count;
        mostBuffered = std::max(mostBuffered, reader.buffered());
        ASSERT_FALSE(reader.ended());
    }
    EXPECT_GE(count, kTags);
    EXPECT_LE(mostBuffered, piece.size());
    EXPECT_TRUE(reader.warnings().empty());
}

TEST(FlvFile, IndexOfManyFramesIsCapped) {
    FlvBuilder flv;
    for (int i = 0; i < 5000; ++i) flv.video(std::uint32_t(i), 2, 2, {1});
    FlvIndexLimits limits;
    limits.maxVideoPackets = 1000;
    const FlvFile f = indexFlv(flv.bytes(), limits);
    EXPECT_EQ(f.video.size(), 1000u);
    EXPECT_TRUE(std::any_of(f.warnings.begin(), f.warnings.end(),
                            [](const auto& w) { return w.find("too many") != std::string::npos; }));
}

}  // namespace
}  // namespace swf::video
