// Deblocking of Sorenson H.263, which has no filter of its own: steps at the codec's 8x8 block
// edges are smoothed, real edges and the insides of blocks are left alone, and the decoder
// filters the pictures as asked (off, as the picture header says, or always).

#include <gtest/gtest.h>

#include <cstdlib>

#include "ffmpeg_clips.h"
#include "picture_compare.h"
#include "swf/video/block_filter.h"
#include "swf/video/decoder.h"
#include "swf/video/flv_file.h"
#include "swf/video/key_frame.h"
#include "vp6_writer.h"

namespace swf::video {
namespace {

// Grey `left` up to column 8 and `right` from there, 16x8.
Picture stepPicture(int left, int right) {
    Picture p;
    p.width = 16;
    p.height = 8;
    p.stride = 16;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const auto v = std::uint32_t(x < 8 ? left : right);
            p.pixels.push_back(0xFF000000u | v << 16 | v << 8 | v);
        }
    return p;
}

int grey(const Picture& p, int x) {
    return int(p.pixels[std::size_t(x)] & 0xFF);
}

TEST(BlockFilter, SmallStepsAtBlockEdgesAreSmoothedAndRealEdgesKept) {
    struct Case {
        int left, right, quantizer;
        bool smoothed;
    };
    const Case cases[] = {
        {100, 110, 20, true},   // a step the quantizer leaves
        {100, 104, 2, true},    // a small one, even at a fine quantizer
        {100, 140, 4, false},   // larger than a fine quantizer makes: an edge of the picture
        {0, 255, 31, false},    // black against white
        {120, 120, 31, false},  // nothing to smooth
    };
    for (const Case& c : cases) {
        Picture p = stepPicture(c.left, c.right);
        const Picture before = p;
        deblockPicture(p, c.quantizer);
        const bool changed = p.pixels != before.pixels;
        EXPECT_EQ(changed, c.smoothed) << c.left << "|" << c.right << " q" << c.quantizer;
        // Only the two columns each side of the edge move, towards each other.
        for (int x : {0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15})
            EXPECT_EQ(grey(p, x), grey(before, x));
        if (c.smoothed) {
            EXPECT_LT(std::abs(grey(p, 8) - grey(p, 7)), std::abs(c.right - c.left));
            EXPECT_GE(grey(p, 7), std::min(c.left, c.right));
            EXPECT_LE(grey(p, 8), std::max(c.left, c.right));
        }
    }
}

// The mean step across the 8x8 block edges of a picture (counting only steps below `limit`:
// those a quantizer makes, not the picture's own edges), and whether the insides of the blocks
// (two pixels and more from an edge) are the same in both.
double edgeSteps(const Picture& p, int limit = 256) {
    double total = 0;
    int count = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 8; x < p.width; x += 8) {
            const std::uint32_t a = p.pixels[std::size_t(y * p.stride + x - 1)];
            const std::uint32_t b = p.pixels[std::size_t(y * p.stride + x)];
            for (int shift = 0; shift < 24; shift += 8) {
                const int step = std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF));
                if (step < limit) total += step;
            }
            count += 3;
        }
    return total / count;
}

bool insidesEqual(const Picture& a, const Picture& b) {
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const bool nearEdge = (x % 8 < 2 || x % 8 > 5) || (y % 8 < 2 || y % 8 > 5);
            if (!nearEdge &&
                a.pixels[std::size_t(y * a.stride + x)] != b.pixels[std::size_t(y * b.stride + x)])
                return false;
        }
    return true;
}

TEST(BlockFilter, SorensonPicturesAreDeblockedAsAsked) {
    testing::ClipSpec spec;
    spec.pattern = "gradients=seed=7";  // its colours are otherwise chosen at random
    spec.encoderOptions = "-q:v 28";    // coarse: the blocks show
    spec.frames = 4;
    spec.keyInterval = 4;
    const testing::Clip clip = testing::encodeClip(spec);
    const FlvFile flv = indexFlv(clip.flv);
    ASSERT_EQ(flv.video.size(), 4u);
    // With `unflagged`, each header's deblocking flag cleared: bit 35 at 160x120, after the
    // start code, version, time, size code and picture type (the codec library reads past it).
    auto decodeAll = [&](Deblocking deblocking, bool unflagged = false) {
        DecoderOptions o{Codec::SorensonH263, Container::Flv};
        o.deblocking = deblocking;
        Decoder decoder(o);
        std::vector<Picture> out;
        for (const FlvVideoPacket& p : flv.video) {
            testing::Bytes packet(p.packet.begin(), p.packet.end());
            if (unflagged) packet[4] &= std::uint8_t(~0x10);
            Picture picture;
            EXPECT_TRUE(decoder.decode(packet, p.key, picture)) << decoder.problem();
            out.push_back(std::move(picture));
        }
        return out;
    };
    const auto off = decodeAll(Deblocking::Off), on = decodeAll(Deblocking::On),
               asCoded = decodeAll(Deblocking::AsCoded),
               asCodedUnflagged = decodeAll(Deblocking::AsCoded, true);
    for (std::size_t i = 0; i < off.size(); ++i) {
        SCOPED_TRACE(i);
        // Off is the codec library's own decode; the filter works on the picture only, so the
        // frames built on earlier ones are the same inside their blocks.
        EXPECT_TRUE(
            testing::compareRgb(testing::toImage(off[i]), clip.frames[i], 160, 120).closeEnough());
        EXPECT_TRUE(insidesEqual(off[i], on[i]));
        EXPECT_LT(edgeSteps(on[i]), 0.9 * edgeSteps(off[i]));
        const auto header = readSorensonPicture(flv.video[i].packet);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->quantizer, 28);
        EXPECT_EQ(asCoded[i].pixels, header->deblocking ? on[i].pixels : off[i].pixels);
        EXPECT_EQ(asCodedUnflagged[i].pixels, off[i].pixels);
    }
}

// How many pixels of `p` differ from `base` next to the 8x8 block edges (within two pixels of
// one) and inside the blocks.
struct Moved {
    int nearEdges = 0, inside = 0;
};
Moved moved(const Picture& p, const Picture& base) {
    Moved m;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (p.at(x, y) == base.at(x, y)) continue;
            const bool nearEdge = (x % 8 < 2 || x % 8 > 5) || (y % 8 < 2 || y % 8 > 5);
            ++(nearEdge ? m.nearEdges : m.inside);
        }
    return m;
}

// Levels 2 to 6 (a script's Video.deblocking or the stream header's field) each go further
// than the one before: the edge filter stronger at 3 and 6, deringing from 4, more of it at 5.
TEST(BlockFilter, EachDeblockingLevelGoesFurtherThanTheOneBefore) {
    testing::ClipSpec spec;
    spec.pattern = "testsrc";  // sharp edges: the coarse quantizer leaves ripples around them
    spec.encoderOptions = "-q:v 28";
    spec.frames = 1;
    const testing::Clip clip = testing::encodeClip(spec);
    const FlvFile flv = indexFlv(clip.flv);
    ASSERT_EQ(flv.video.size(), 1u);
    auto decodeAt = [&](int setting) {
        DecoderOptions o{Codec::SorensonH263, Container::Flv};
        o.deblocking = deblockingLevel(setting);
        Decoder decoder(o);
        Picture picture;
        EXPECT_TRUE(decoder.decode(flv.video[0].packet, true, picture)) << decoder.problem();
        return picture;
    };
    std::vector<Picture> levels;
    for (int setting = 0; setting <= 6; ++setting) levels.push_back(decodeAt(setting));
    EXPECT_TRUE(
        testing::compareRgb(testing::toImage(levels[1]), clip.frames[0], 160, 120).closeEnough());

    // Against the codec's own decode (level 1), each level moves more pixels: near the block
    // edges as the edge filter grows, inside the blocks once deringing starts.
    struct Case {
        int level;
        bool moreNearEdges;  // than the level before
        bool moreInside;
    };
    const Case cases[] = {
        {2, true, false},  // the edge filter at the picture's quantizer
        {3, true, false},  // twice as strong
        {4, true, true},   // fast deringing
        {5, true, true},   // better deringing
        {6, true, false},  // the edge filter stronger again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const Moved before = moved(levels[std::size_t(c.level - 1)], levels[1]),
                    now = moved(levels[std::size_t(c.level)], levels[1]);
        if (c.moreNearEdges) {
            EXPECT_GT(now.nearEdges, before.nearEdges);
        } else {
            EXPECT_EQ(now.nearEdges, before.nearEdges);
        }
        if (c.moreInside) {
            EXPECT_GT(now.inside, before.inside);
        } else if (c.level < 4) {
            EXPECT_EQ(now.inside, 0);  // no deringing yet: the insides of the blocks stay
        }
    }
    // Real edges survive every level: the picture stays near the codec's own decode.
    for (int level = 2; level <= 6; ++level)
        EXPECT_LT(testing::compareRgb(testing::toImage(levels[std::size_t(level)]), clip.frames[0],
                                      160, 120)
                      .mean,
                  6)
            << level;
}

// VP6 key frames have nothing for the codec's loop filter to do; from level 3 on our filters
// work on the picture at the frame's quantizer, in VP6 with alpha too (its colour frame's
// header after the alpha plane's offset). A textured frame of our writer shows each step.
TEST(BlockFilter, Vp6PicturesGetTheStrongerLevels) {
    testing::Vp6Frame frame;
    frame.quantizer = 40;
    frame.coefficients = 0x55;
    const testing::Bytes colour = testing::vp6KeyFrame(frame);
    const testing::Bytes withAlpha = testing::vp6AlphaKeyFrame(frame, frame);
    for (const Codec codec : {Codec::Vp6, Codec::Vp6Alpha}) {
        SCOPED_TRACE(int(codec));
        auto decodeAt = [&](int setting) {
            DecoderOptions o{codec, Container::Movie};
            o.deblocking = deblockingLevel(setting);
            Decoder decoder(o);
            Picture picture;
            EXPECT_TRUE(decoder.decode(codec == Codec::Vp6 ? colour : withAlpha, true, picture))
                << decoder.problem();
            return picture;
        };
        std::vector<Picture> levels;
        for (int setting = 0; setting <= 6; ++setting) levels.push_back(decodeAt(setting));
        EXPECT_EQ(levels[0].pixels, levels[1].pixels);  // as coded
        EXPECT_EQ(levels[2].pixels, levels[1].pixels);  // the loop filter alone
        for (int level = 3; level <= 6; ++level) {
            const Moved before = moved(levels[std::size_t(level - 1)], levels[1]),
                        now = moved(levels[std::size_t(level)], levels[1]);
            EXPECT_GT(now.nearEdges + now.inside, before.nearEdges + before.inside) << level;
            if (level == 3) {
                EXPECT_EQ(now.inside, 0);  // the edge filter only
            }
        }
    }
}

TEST(BlockFilter, DeringingSmoothsRipplesAndKeepsEdgesAndAlpha) {
    // A ripple of +-2 on the left half, a black-white edge between columns 7 and 8, all at
    // half alpha (premultiplied: colour never above 128).
    Picture p;
    p.width = p.stride = 16;
    p.height = 8;
    p.opaque = false;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const auto v = std::uint32_t(x < 8 ? 60 + ((x + y) % 2 ? 2 : -2) : x < 12 ? 0 : 128);
            p.pixels.push_back(0x80000000u | v << 16 | v << 8 | v);
        }
    const Picture before = p;
    deringPicture(p, 10, Deringing::Fast);
    for (int y = 1; y < 7; ++y) {
        for (int x = 1; x < 6; ++x) EXPECT_NEAR(int(p.at(x, y) & 0xFF), 60, 1) << x << "," << y;
        for (int x = 7; x < 13; ++x) EXPECT_EQ(p.at(x, y), before.at(x, y)) << x << "," << y;
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(p.at(x, y) >> 24, 0x80u);
            EXPECT_LE(p.at(x, y) & 0xFF, 0x80u);
        }
    }
    // None asks for nothing; a coarse edge is detail even to better deringing.
    Picture untouched = before;
    deringPicture(untouched, 31, Deringing::None);
    EXPECT_EQ(untouched.pixels, before.pixels);
}

}  // namespace
}  // namespace swf::video
