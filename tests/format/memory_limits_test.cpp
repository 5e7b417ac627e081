// Movies that would cost far more memory decoded than their bytes: floods of frames, of tags,
// of shape records, of warnings. Each is cut off with a warning, keeping what came before.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <zlib.h>

#include "fuzz/seeds/hostile_movies.h"
#include "swf/format/movie.h"
#include "swf_writer.h"
#include "timeline_tags.h"

namespace swf {
namespace {

using testing::Bytes;
using testing::MovieBuilder;

bool hasWarning(const Movie& m, const std::string& part) {
    return std::any_of(m.warnings.begin(), m.warnings.end(),
                       [&](const Warning& w) { return w.message.find(part) != std::string::npos; });
}

TEST(MemoryLimits, FramesFarPastTheDeclaredCountAreLeftOut) {
    struct Case {
        int declared, shown;
        std::size_t kept;
    } cases[] = {
        {3, 5000, 3 + 1024},  // a few declared: 1,024 more allowed
        {2000, 5000, 4000},   // many declared: twice as many allowed
        {10, 10, 10},         // as declared
        {10, 1034, 1034},     // just within the allowance
    };
    for (const Case& c : cases) {
        const Movie m = parseMovie(fuzzing::frameFloodMovie(c.shown, c.declared));
        EXPECT_EQ(m.timeline.frames.size(), c.kept) << c.declared << " " << c.shown;
        EXPECT_EQ(hasWarning(m, "frames after are left out"), c.kept < std::size_t(c.shown))
            << c.declared << " " << c.shown;
    }
}

TEST(MemoryLimits, SpriteFramesAreBoundedLikeTheMovies) {
    Bytes tags;
    for (int i = 0; i < 3000; ++i) testing::appendTag(tags, testing::kShowFrame, {});
    MovieBuilder b;
    b.tag(testing::kDefineSprite, testing::defineSprite(5, 2, tags)).showFrame();
    const Movie m = parseMovie(b.build());
    const auto* sprite = m.dictionary.get<SpriteDefinition>(5);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->timeline.frames.size(), 2u + 1024u);
    EXPECT_TRUE(hasWarning(m, "sprite 5 has more than 1026 frames"));
    EXPECT_EQ(m.timeline.frames.size(), 1u);  // the movie goes on after the sprite
}

TEST(MemoryLimits, AFloodOfFramesIsCutOffWithoutInflatingTheRest) {
    // The header declares 32 MiB of ShowFrame tags; a few tens of kilobytes compressed.
    const Bytes file = fuzzing::frameFloodMovie(16 << 20, 65535, 32 << 20);
    ASSERT_LT(file.size(), 200u << 10);
    const auto start = std::chrono::steady_clock::now();
    const Movie m = parseMovie(file);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(m.timeline.frames.size(), 2u * 65535);
    EXPECT_TRUE(hasWarning(m, "the movie has more than 131070 frames"));
    // Inflating stopped soon after the last frame kept (within one slice of input).
    EXPECT_LT(m.actualLength, 8u << 20);
    EXPECT_FALSE(hasWarning(m, "fewer than"));
    EXPECT_FALSE(m.outOfMemory) << "refused for its count, not its memory";
    EXPECT_LT(took, std::chrono::seconds(5));
}

TEST(MemoryLimits, TheBudgetStopsDecodingAndKeepsWhatCameBefore) {
    // 400 frames, each a DoAction of 4 KB: 1.6 MB of kept bytes against a 1 MiB budget.
    MovieBuilder b;
    for (int i = 0; i < 400; ++i) b.tag(testing::kDoAction, Bytes(4096, 0x07)).showFrame();
    const Bytes file = b.build();
    ReadLimits small;
    small.maxMovieMemory = 1 << 20;
    for (bool streamed : {false, true}) {
        Movie m;
        if (streamed) {
            MovieStream s(small);
            for (std::size_t at = 0; at < file.size(); at += 1000)
                s.feed(std::span(file).subspan(at, std::min<std::size_t>(1000, file.size() - at)));
            s.finish();
            m = s.take();
        } else {
            m = parseMovie(file, small);
        }
        EXPECT_GT(m.timeline.frames.size(), 200u) << streamed;
        EXPECT_LT(m.timeline.frames.size(), 256u) << streamed;
        for (const Frame& f : m.timeline.frames) EXPECT_EQ(f.tags.size(), 1u);
        EXPECT_TRUE(hasWarning(m,
                               "DoAction and everything after it left out: the movie needs "
                               "more than the 1 MiB of memory a movie may use"))
            << streamed;
        EXPECT_TRUE(m.outOfMemory) << streamed;
    }
    const Movie whole = parseMovie(file);  // the default budget holds it
    EXPECT_EQ(whole.timeline.frames.size(), 400u);
    EXPECT_FALSE(whole.outOfMemory);
}

TEST(MemoryLimits, ShapeRecordsCountAgainstTheBudget) {
    // 200,000 one-twip edges: 250 KB of bits, over 5 MB of records.
    const Bytes file = fuzzing::edgeFloodMovie(200000, false);
    ReadLimits small;
    small.maxMovieMemory = 2 << 20;
    const Movie cut = parseMovie(file, small);
    EXPECT_EQ(cut.dictionary.size(), 0u);
    EXPECT_TRUE(hasWarning(cut, "DefineShape3 and everything after it left out"));
    EXPECT_TRUE(cut.timeline.frames.empty());
    EXPECT_TRUE(cut.outOfMemory);

    const Movie whole = parseMovie(file);
    const auto* shape = whole.dictionary.get<ShapeDefinition>(1);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->shape.records.size(), 200001u);  // and the first move
}

// The same movie stored uncompressed.
Bytes uncompressed(const Bytes& cws) {
    const std::size_t length = cws[4] | cws[5] << 8 | cws[6] << 16 | std::size_t(cws[7]) << 24;
    Bytes fws(length);
    std::copy(cws.begin(), cws.begin() + 8, fws.begin());
    fws[0] = 'F';
    uLongf bodyLength = uLongf(length - 8);
    EXPECT_EQ(uncompress(fws.data() + 8, &bodyLength, cws.data() + 8, uLong(cws.size() - 8)), Z_OK);
    return fws;
}

TEST(MemoryLimits, TheBudgetGrowsWithTheBytesAsStored) {
    // 60 shapes of 20,000 one-twip edges each: over 30 MB of records from 5 KB compressed.
    const Bytes small = fuzzing::edgeFloodMovie(20000, false, 60);
    ASSERT_LT(small.size(), 8u << 10);
    ReadLimits limits;
    limits.movieMemoryBase = 4 << 20;
    const Movie cut = parseMovie(small, limits);
    EXPECT_TRUE(cut.outOfMemory);
    EXPECT_GT(cut.dictionary.size(), 2u);
    EXPECT_LT(cut.dictionary.size(), 10u);
    EXPECT_TRUE(hasWarning(cut, "DefineShape3 and everything after it left out"));
    // Stored uncompressed, the same records come from 900 KB of file, which affords them.
    const Bytes large = uncompressed(small);
    ASSERT_GT(large.size(), 800u << 10);
    const Movie whole = parseMovie(large, limits);
    EXPECT_FALSE(whole.outOfMemory);
    EXPECT_EQ(whole.dictionary.size(), 60u);
    // Fed in small pieces, the budget grows as they come: the same shapes are kept.
    MovieStream stream(limits);
    for (std::size_t at = 0; at < small.size(); at += 100)
        stream.feed(std::span(small).subspan(at, std::min<std::size_t>(100, small.size() - at)));
    stream.finish();
    EXPECT_EQ(stream.movie().dictionary.size(), cut.dictionary.size());
}

TEST(MemoryLimits, ShapesOfMoreRecordsThanAnyDrawingAffordsAreDropped) {
    const Movie m = parseMovie(fuzzing::edgeFloodMovie(int(kMaxShapeRecords), false));
    EXPECT_EQ(m.dictionary.size(), 0u);
    EXPECT_TRUE(hasWarning(m, "DefineShape3 dropped: more than 1048576 shape records"));
    EXPECT_EQ(m.timeline.frames.size(), 1u);  // the rest of the movie is read
}

TEST(MemoryLimits, AFloodOfDamagedTagsIsCutOff) {
    // 30,000 PlaceObject2 tags that end before their depth: each is dropped by an exception,
    // which a megabyte of them would make cost minutes.
    MovieBuilder b;
    for (int i = 0; i < 30000; ++i) b.tag(testing::kPlaceObject2, Bytes{0x02});
    const Movie m = parseMovie(b.showFrame().build());
    EXPECT_EQ(m.tagCounts.at(testing::kPlaceObject2), 10001u) << "decoding stops past 10,000";
    ASSERT_EQ(m.warnings.size(), ReadLimits{}.maxWarnings + 1);
    // 10,001 tags dropped and the line that decoding stopped, past the 1,000 kept.
    EXPECT_EQ(m.warnings.back().message, "9002 more warnings left out");
    EXPECT_TRUE(m.timeline.frames.empty());
}

TEST(MemoryLimits, WarningsStopAtTheLimitWithACount) {
    // 3,000 definitions of the same id, each warned about.
    MovieBuilder b;
    for (int i = 0; i < 3000; ++i) {
        const testing::Tag t = testing::rectShapeTag(1, 20, 20);
        b.tag(t.code, t.body);
    }
    const Movie m = parseMovie(b.showFrame().build());
    ASSERT_EQ(m.warnings.size(), ReadLimits{}.maxWarnings + 1);
    EXPECT_EQ(m.warnings.back().message, "1999 more warnings left out");
    EXPECT_EQ(m.timeline.frames.size(), 1u);
}

}  // namespace
}  // namespace swf
