// VP6 and VP6 with alpha, from key frames our own writer codes (vp6_writer.h): decoded, drawn
// from a movie's DefineVideoStream and played from an FLV through NetStream, each picture
// compared with ffmpeg's own decode of the same frame; the alpha plane (hard areas of 0 and 255
// and a few between) blends over what lies beneath and leaves the rest of the stage alone.

#include <gtest/gtest.h>

#include "ffmpeg_clips.h"
#include "picture_compare.h"
#include "stream_scene.h"
#include "swf/video/decoder.h"
#include "tests/render/movie_scene.h"
#include "video_writer.h"
#include "vp6_writer.h"

namespace swf::testing {
namespace {

constexpr int kVp6 = 4, kVp6Alpha = 5;
// The picture of our frames: luma 128, chroma at the top of its range.
const QRgb kFlat = qRgb(255, 0, 255);

struct Vp6Case {
    int codec;
    int width, height;
};

// One key frame of the case as an FLV file, and ffmpeg's decode of it (RGBA rows).
struct Vp6Clip {
    Vp6Frame frame;
    Bytes coded, flv;
    Bytes rgba;
};

Vp6Clip vp6Clip(const Vp6Case& c) {
    Vp6Clip clip;
    clip.frame.width = c.width;
    clip.frame.height = c.height;
    Vp6Frame alpha = clip.frame;
    alpha.quantizer = 63;
    alpha.coefficients = 0xFF;
    clip.coded =
        c.codec == kVp6Alpha ? vp6AlphaKeyFrame(clip.frame, alpha) : vp6KeyFrame(clip.frame);
    FlvBuilder flv;
    flv.video(0, 1, c.codec, vp6FlvPacket(clip.frame, clip.coded));
    flv.video(100, 1, c.codec, vp6FlvPacket(clip.frame, clip.coded));
    clip.flv = flv.bytes();
    const std::vector<Bytes> frames = decodeFlv(clip.flv, c.width, c.height, "rgba");
    if (!frames.empty()) clip.rgba = frames.front();
    return clip;
}

QRgb rgbaAt(const Vp6Clip& clip, int x, int y) {
    const std::uint8_t* p = &clip.rgba[(std::size_t(y) * clip.frame.width + x) * 4];
    return qRgba(p[0], p[1], p[2], p[3]);
}

// The decoded picture drawn over `under`: its colour weighted by its alpha.
QRgb over(QRgb picture, QRgb under) {
    const int a = qAlpha(picture);
    auto mix = [a](int top, int bottom) { return (top * a + bottom * (255 - a) + 127) / 255; };
    return qRgb(mix(qRed(picture), qRed(under)), mix(qGreen(picture), qGreen(under)),
                mix(qBlue(picture), qBlue(under)));
}

int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// Every pixel of `image` at `at` and on is the decode drawn over `under`.
int largestDistance(const QImage& image, const Vp6Clip& clip, QRgb under, QPoint at = {}) {
    int worst = 0;
    for (int y = 0; y < clip.frame.height; ++y)
        for (int x = 0; x < clip.frame.width; ++x)
            worst = std::max(worst, channelDistance(image.pixel(at.x() + x, at.y() + y),
                                                    over(rgbaAt(clip, x, y), under)));
    return worst;
}

class Vp6 : public ::testing::TestWithParam<Vp6Case> {};

TEST_P(Vp6, KeyFramesDecodeAsFfmpegDecodesThem) {
    const Vp6Case c = GetParam();
    const Vp6Clip clip = vp6Clip(c);
    ASSERT_EQ(clip.rgba.size(), std::size_t(c.width) * c.height * 4) << "ffmpeg decoded it";
    // Our colour frames are flat; the alpha plane is clear at the bottom left, opaque at the
    // top right.
    EXPECT_LE(channelDistance(rgbaAt(clip, 0, 0), kFlat), 2);
    EXPECT_EQ(qAlpha(rgbaAt(clip, 0, c.height - 1)), c.codec == kVp6Alpha ? 0 : 255);
    EXPECT_EQ(qAlpha(rgbaAt(clip, c.width - 1, 0)), 255);
    const auto codec = c.codec == kVp6Alpha ? video::Codec::Vp6Alpha : video::Codec::Vp6;
    // In a movie the stream header's size crops the coded macroblocks; in FLV the crop byte.
    for (const auto container : {video::Container::Movie, video::Container::Flv}) {
        video::DecoderOptions o{codec, container};
        o.width = c.width;
        o.height = c.height;
        video::Decoder decoder(o);
        const Bytes packet =
            container == video::Container::Flv ? vp6FlvPacket(clip.frame, clip.coded) : clip.coded;
        video::Picture picture;
        ASSERT_TRUE(decoder.decode(packet, true, picture)) << decoder.problem();
        ASSERT_EQ(picture.width, c.width);
        ASSERT_EQ(picture.height, c.height);
        EXPECT_EQ(picture.opaque, c.codec == kVp6);
        EXPECT_LE(largestDistance(toImage(picture), clip, qRgb(0, 0, 0)), 2);
    }
}

TEST_P(Vp6, MovieStreamsAreDrawnOverTheStage) {
    const Vp6Case c = GetParam();
    const Vp6Clip clip = vp6Clip(c);
    ASSERT_FALSE(clip.rgba.empty());
    EmbeddedVideo v;
    v.width = c.width;
    v.height = c.height;
    v.codec = c.codec;
    v.background = 0x1E5AC8;
    v.frames = {clip.coded, clip.coded};
    // The stage twice the video's size: the video covers its top left quarter.
    render::test::Scene scene(embeddedVideoMovie(v, {}, Rect{0, c.width * 40, 0, c.height * 40}));
    const QImage drawn = scene.render();
    const QRgb background = qRgb(0x1E, 0x5A, 0xC8);
    EXPECT_LE(largestDistance(drawn, clip, background), 3);
    EXPECT_EQ(channelDistance(drawn.pixel(c.width * 3 / 2, c.height * 3 / 2), background), 0);
    // Inside the video, the background shows where it is clear, and only there.
    const QRgb clear = drawn.pixel(0, c.height - 1), opaque = drawn.pixel(c.width - 1, 0);
    EXPECT_LE(channelDistance(clear, c.codec == kVp6Alpha ? background : kFlat), 3);
    EXPECT_LE(channelDistance(opaque, kFlat), 3);
    EXPECT_TRUE(scene.renderer->warnings().empty());
}

TEST_P(Vp6, FlvStreamsPlayThroughNetStream) {
    const Vp6Case c = GetParam();
    const Vp6Clip clip = vp6Clip(c);
    ASSERT_FALSE(clip.rgba.empty());
    StreamScene scene(R"(
        var nc = new NetConnection();
        nc.connect(null);
        var ns = new NetStream(nc);
        screen.attachVideo(ns);
        ns.play("clip.flv");
    )",
                      c.width, c.height);
    scene.files["clip.flv"] = clip.flv;
    scene.advance(2);
    EXPECT_LE(largestDistance(scene.render(), clip, qRgb(255, 255, 255)), 3);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Vp6,
                         ::testing::Values(Vp6Case{kVp6, 48, 32}, Vp6Case{kVp6, 40, 24},
                                           Vp6Case{kVp6Alpha, 48, 32}, Vp6Case{kVp6Alpha, 36, 20}),
                         [](const auto& info) {
                             return std::string(info.param.codec == kVp6 ? "vp6_" : "vp6a_") +
                                    std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace swf::testing
