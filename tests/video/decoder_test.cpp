// Decoding ffmpeg-made clips of each codec its encoders offer, at a few sizes, packet by
// packet as the FLV reader finds them, each picture compared with ffmpeg's own decode.

#include <gtest/gtest.h>

#include "ffmpeg_clips.h"
#include "picture_compare.h"
#include "swf/video/decoder.h"
#include "swf/video/flv_file.h"
#include "swf/video/key_frame.h"

namespace swf::video {
namespace {

using testing::ClipSpec;
using testing::compareRgb;
using testing::toImage;

struct CodecCase {
    const char* encoder;
    Codec codec;
    int width, height;
};

class DecodeClip : public ::testing::TestWithParam<CodecCase> {};

TEST_P(DecodeClip, EveryFrameMatchesTheCodecLibrarysOwnDecode) {
    const CodecCase c = GetParam();
    ClipSpec spec;
    spec.encoder = c.encoder;
    spec.width = c.width;
    spec.height = c.height;
    const testing::Clip clip = testing::encodeClip(spec);
    const FlvFile flv = indexFlv(clip.flv);
    ASSERT_TRUE(flv.failure.empty()) << flv.failure;
    Decoder decoder({c.codec, Container::Flv});
    std::size_t pictures = 0;
    for (const FlvVideoPacket& packet : flv.video) {
        EXPECT_EQ(packet.codec, int(c.codec));
        Picture picture;
        const bool decoded = decoder.decode(packet.packet, packet.key, picture);
        if (!packet.carriesPicture()) {
            EXPECT_FALSE(decoded);
            continue;
        }
        ASSERT_TRUE(decoded) << "frame " << pictures << ": " << decoder.problem();
        ASSERT_LT(pictures, clip.frames.size());
        const auto d = compareRgb(toImage(picture), clip.frames[pictures], c.width, c.height);
        EXPECT_TRUE(d.closeEnough()) << "frame " << pictures << " " << d;
        // The check tells neighbouring frames apart.
        if (pictures > 0) {
            EXPECT_FALSE(compareRgb(toImage(picture), clip.frames[pictures - 1], c.width, c.height)
                             .closeEnough());
        }
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        EXPECT_TRUE(picture.opaque);
        ++pictures;
    }
    EXPECT_EQ(pictures, std::size_t(spec.frames));
    EXPECT_EQ(clip.frames.size(), std::size_t(spec.frames));
}

INSTANTIATE_TEST_SUITE_P(Codecs, DecodeClip,
                         ::testing::Values(CodecCase{"flv", Codec::SorensonH263, 160, 120},
                                           CodecCase{"flv", Codec::SorensonH263, 352, 288},
                                           CodecCase{"flv", Codec::SorensonH263, 98, 74},
                                           CodecCase{"flashsv", Codec::ScreenVideo, 96, 64},
                                           CodecCase{"flashsv", Codec::ScreenVideo, 200, 150},
                                           CodecCase{"flashsv2", Codec::ScreenVideo2, 96, 64},
                                           CodecCase{"flashsv2", Codec::ScreenVideo2, 130, 98},
                                           CodecCase{"libx264", Codec::Avc, 160, 120}),
                         [](const auto& info) {
                             return std::string(info.param.encoder) + "_" +
                                    std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace swf::video
