/*
 * Checks that MovieStream, which is fed a file piece by piece, ends with the same movie as
 * parseMovie, which reads it in one go. The main tests call feed() until the bytes run out, watch
 * framesLoaded() grow, and then call finish() before comparing movie(). They cover plain, zlib and
 * LZMA files, because compressed input adds a decoder whose output need not line up with the
 * chunks.
 */
#include <gtest/gtest.h>

#include "swf/format/movie.h"
#include "swf_samples.h"
#include "swf_writer.h"

namespace swf {
namespace {

using testing::Bytes;
using testing::MovieBuilder;

// Bytes that do not compress, so that compressed frames span many chunks.
Bytes noise(std::size_t n, std::uint32_t seed) {
    Bytes b(n);
    for (auto& v : b) {
        // Unsigned arithmetic wraps modulo 2^32, which this generator relies on. The top byte is
        // taken because the low bits of such a sequence repeat after short periods and would
        // compress.
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<std::uint8_t>(seed >> 24);
    }
    return b;
}

// The action bodies grow tenfold, so the frames end near 300, 3300 and 33300 bytes, and a 97-byte
// chunk of the plain file cannot complete two of them.
Bytes threeFrames(testing::Compression c) {
    return MovieBuilder()
        .compression(c)
        .background(9, 9, 9)
        .tag(testing::kDoAction, noise(300, 1))
        .showFrame()
        .tag(testing::kDoAction, noise(3000, 2))
        .showFrame()
        .tag(testing::kDoAction, noise(30000, 3))
        .showFrame()
        .build();
}

TEST(MovieStream, FramesBecomeAvailableAsBytesArrive) {
    for (auto c :
         {testing::Compression::None, testing::Compression::Zlib, testing::Compression::Lzma}) {
        Bytes file = threeFrames(c);
        MovieStream s;
        std::vector<std::size_t> seen;
        for (std::size_t pos = 0; pos < file.size(); pos += 97) {
            std::size_t n = std::min<std::size_t>(97, file.size() - pos);
            s.feed(std::span(file).subspan(pos, n));
            if (seen.empty() || seen.back() != s.framesLoaded()) seen.push_back(s.framesLoaded());
        }
        // Asked before finish(), which sets done() even for a partial movie, so this shows that
        // the stream found the end by itself.
        EXPECT_TRUE(s.done());
        s.finish();
        EXPECT_TRUE(s.headerReady());
        ASSERT_EQ(s.movie().timeline.frames.size(), 3u);
        EXPECT_TRUE(s.movie().warnings.empty()) << s.movie().warnings.front().message;
        // Frames arrived one after another, not all at the end.
        EXPECT_GE(seen.size(), 3u);
        Movie whole = parseMovie(file);
        EXPECT_EQ(whole.timeline.frames.size(), 3u);
    }
}

// Feeding every tag kind one byte at a time gives the same movie as reading it whole.
TEST(MovieStream, ByteByByteMatchesTheWholeFile) {
    for (auto c :
         {testing::Compression::None, testing::Compression::Zlib, testing::Compression::Lzma}) {
        Bytes file = testing::sampleMovie(c, 13);
        Movie whole = parseMovie(file);
        MovieStream s;
        std::size_t lastFrames = 0;
        for (std::size_t i = 0; i < file.size(); ++i) {
            s.feed(std::span(file).subspan(i, 1));
            EXPECT_GE(s.framesLoaded(), lastFrames);
            lastFrames = s.framesLoaded();
        }
        s.finish();
        const Movie& m = s.movie();
        EXPECT_TRUE(m.warnings.empty());
        EXPECT_EQ(m.timeline.frames.size(), whole.timeline.frames.size());
        EXPECT_EQ(m.dictionary.size(), whole.dictionary.size());
        EXPECT_EQ(m.tagCounts, whole.tagCounts);
        EXPECT_EQ(m.actualLength, whole.actualLength);
        for (std::size_t f = 0; f < m.timeline.frames.size(); ++f) {
            EXPECT_EQ(m.timeline.frames[f].tags.size(), whole.timeline.frames[f].tags.size());
            EXPECT_EQ(m.timeline.frames[f].definedIds, whole.timeline.frames[f].definedIds);
            EXPECT_EQ(m.timeline.frames[f].offset, whole.timeline.frames[f].offset);
        }
    }
}

TEST(MovieStream, HeaderIsReadyBeforeTheFirstFrame) {
    Bytes file = threeFrames(testing::Compression::None);
    MovieStream s;
    // The header takes 21 bytes, so 30 bytes cover it but stop long before the end of the 300-byte
    // action in the first frame.
    s.feed(std::span(file).first(30));
    EXPECT_TRUE(s.headerReady());
    EXPECT_EQ(s.framesLoaded(), 0u);
    EXPECT_EQ(s.movie().header.frameCount, 3);
    EXPECT_FALSE(s.done());
}

TEST(MovieStream, NotASwfIsRefusedFromItsFirstBytes) {
    MovieStream s;
    const Bytes html = {'<', 'h', 't'};
    EXPECT_THROW(s.feed(html), FormatError);
}

TEST(MovieStream, FinishOnAPartialMovieWarns) {
    Bytes file = threeFrames(testing::Compression::Zlib);
    MovieStream s;
    // Half of about 33300 incompressible bytes lies inside the third action, so the last ShowFrame
    // cannot have been read.
    s.feed(std::span(file).first(file.size() / 2));
    s.finish();
    EXPECT_TRUE(s.done());
    EXPECT_LT(s.framesLoaded(), 3u);
    EXPECT_FALSE(s.movie().warnings.empty());
}

}  // namespace
}  // namespace swf
