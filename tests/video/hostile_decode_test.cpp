// Damaged and hostile packets: size claims past the limit are refused before anything is
// allocated for them, garbage gives no picture and leaves the decoder able to go on.

#include <gtest/gtest.h>

#include <random>

#include "ffmpeg_clips.h"
#include "picture_compare.h"
#include "swf/video/decoder.h"
#include "swf/video/flv_file.h"
#include "swf/video/key_frame.h"
#include "swf_writer.h"

namespace swf::video {
namespace {

using testing::BitWriter;
using testing::Bytes;

// A Sorenson H.263 intra picture header claiming a 16-bit size, then filler.
Bytes h263Claim(int width, int height) {
    BitWriter w;
    w.ub(1, 17);  // picture start code
    w.ub(0, 5);   // version
    w.ub(0, 8);   // temporal reference
    w.ub(1, 3);   // 16-bit width and height follow
    w.ub(std::uint32_t(width), 16);
    w.ub(std::uint32_t(height), 16);
    w.ub(0, 2);  // intra
    w.ub(0, 1);  // deblocking
    w.ub(8, 5);  // quantizer
    w.ub(0, 1);  // no extra information
    w.align();
    Bytes b = w.data();
    b.resize(b.size() + 4096, 0x5A);
    return b;
}

// Screen Video with the largest size its 12-bit fields can claim, every block present.
Bytes screenClaim() {
    Bytes b = {0xFF, 0xFF, 0xFF, 0xFF};
    b.resize(b.size() + 64, 0);
    return b;
}

TEST(HostileVideo, SizeClaimsPastTheLimitAreRefused) {
    struct Case {
        const char* name;
        Codec codec;
        Bytes packet;
    };
    const Case cases[] = {
        {"H.263 16384x16384", Codec::SorensonH263, h263Claim(16384, 16384)},
        {"H.263 65535x65535", Codec::SorensonH263, h263Claim(65535, 65535)},
        {"Screen Video 4095x4095", Codec::ScreenVideo, screenClaim()},
    };
    for (const Case& c : cases) {
        DecoderOptions o{c.codec, Container::Movie};
        o.maxPixels = std::int64_t{1920} * 1080;
        Decoder decoder(o);
        Picture picture;
        EXPECT_FALSE(decoder.decode(c.packet, true, picture)) << c.name;
        EXPECT_FALSE(decoder.problem().empty()) << c.name;
        EXPECT_TRUE(picture.empty()) << c.name;
    }
    // Within the limit the same header is taken.
    EXPECT_TRUE(isKeyFrame(Codec::SorensonH263, h263Claim(64, 48)));
}

// Random bytes as packets of every codec, then the decoder still decodes a real stream.
TEST(HostileVideo, GarbageGivesNoPictureAndTheStreamGoesOn) {
    std::mt19937 random(7);
    const Codec codecs[] = {Codec::SorensonH263, Codec::ScreenVideo, Codec::ScreenVideo2,
                            Codec::Vp6,          Codec::Vp6Alpha,    Codec::Avc};
    for (Codec codec : codecs) {
        for (Container container : {Container::Movie, Container::Flv}) {
            Decoder decoder({codec, container});
            for (int i = 0; i < 40; ++i) {
                Bytes garbage(std::size_t(random() % 600));
                for (auto& b : garbage) b = std::uint8_t(random());
                Picture picture;
                if (decoder.decode(garbage, i % 3 == 0, picture)) {
                    EXPECT_GT(picture.width, 0);
                    EXPECT_LE(std::int64_t(picture.width) * picture.height, kMaxPicturePixels);
                    EXPECT_EQ(picture.pixels.size(), std::size_t(picture.stride) * picture.height);
                }
            }
            Picture none;
            EXPECT_FALSE(decoder.decode({}, true, none)) << codecName(codec);
        }
    }
    const testing::Clip clip = testing::encodeClip({});
    const FlvFile flv = indexFlv(clip.flv);
    Decoder decoder({Codec::SorensonH263, Container::Flv});
    Picture picture;
    Bytes garbage(500, 0x33);
    EXPECT_FALSE(decoder.decode(garbage, false, picture));
    decoder.reset();
    for (std::size_t i = 0; i < flv.video.size(); ++i) {
        ASSERT_TRUE(decoder.decode(flv.video[i].packet, flv.video[i].key, picture)) << i;
        EXPECT_TRUE(
            testing::compareRgb(testing::toImage(picture), clip.frames[i], 160, 120).closeEnough())
            << i;
    }
}

TEST(HostileVideo, KeyFramePeekReadsNoFurtherThanThePacket) {
    // Each prefix of a real key frame: no read past the end (the sanitizer build checks),
    // and a cut header never counts as a key frame.
    const Bytes h263 = h263Claim(64, 48);
    for (std::size_t n = 0; n < 12; ++n)
        EXPECT_EQ(isKeyFrame(Codec::SorensonH263, std::span(h263).first(n)), n >= 9) << n;
    const Bytes screen = {0x10, 0x10, 0x10, 0x10, 0, 1, 0xAA};  // 16x16, one block
    EXPECT_TRUE(isKeyFrame(Codec::ScreenVideo, screen));
    for (std::size_t n = 0; n < screen.size(); ++n)
        EXPECT_FALSE(isKeyFrame(Codec::ScreenVideo, std::span(screen).first(n))) << n;
    const Bytes unchanged = {0x10, 0x10, 0x10, 0x10, 0, 0};
    EXPECT_FALSE(isKeyFrame(Codec::ScreenVideo, unchanged));
    EXPECT_TRUE(isKeyFrame(Codec::Vp6, Bytes{0x00, 1}));
    EXPECT_FALSE(isKeyFrame(Codec::Vp6, Bytes{0x80, 1}));
    EXPECT_TRUE(isKeyFrame(Codec::Vp6Alpha, Bytes{0, 0, 9, 0x00}));
    EXPECT_FALSE(isKeyFrame(Codec::Vp6Alpha, Bytes{0, 0, 9}));
}

}  // namespace
}  // namespace swf::video
