// Embedded video drawn by the renderer as the player shows it: every frame of ffmpeg-made
// clips wrapped into movies by our writer, compared with ffmpeg's own decode; seeking back;
// the placement's matrix and colour transform; decoding on a thread of its own.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ffmpeg_clips.h"
#include "picture_compare.h"
#include "swf/video/flv_file.h"
#include "tests/render/movie_scene.h"
#include "video_writer.h"

namespace swf::render::test {
namespace {

using testing::compareRgb;

struct Embedded {
    testing::Clip clip;
    Bytes movie;
};

Embedded embed(const testing::ClipSpec& spec, int codec, Place place = {}, testing::Rect stage = {},
               int declaredWidth = 0, int declaredHeight = 0) {
    Embedded e{testing::encodeClip(spec), {}};
    const video::FlvFile flv = video::indexFlv(e.clip.flv);
    testing::EmbeddedVideo v;
    v.width = declaredWidth ? declaredWidth : spec.width;
    v.height = declaredHeight ? declaredHeight : spec.height;
    v.codec = codec;
    for (const auto& p : flv.video) v.frames.emplace_back(p.packet.begin(), p.packet.end());
    e.movie = testing::embeddedVideoMovie(v, place, stage);
    return e;
}

QImage referenceImage(const testing::Clip& c, std::size_t frame) {
    return QImage(c.frames[frame].data(), c.spec.width, c.spec.height, c.spec.width * 3,
                  QImage::Format_RGB888)
        .copy();
}

struct CodecCase {
    const char* encoder;
    int codec;
    int width, height;
};

class EmbeddedVideo : public ::testing::TestWithParam<CodecCase> {};

TEST_P(EmbeddedVideo, EveryFrameDrawnIsTheCodecLibrarysDecode) {
    const CodecCase c = GetParam();
    testing::ClipSpec spec;
    spec.encoder = c.encoder;
    spec.width = c.width;
    spec.height = c.height;
    const Embedded e = embed(spec, c.codec);
    Scene scene(e.movie);
    ASSERT_EQ(scene.player->frameCount(), spec.frames);
    for (int i = 0; i < spec.frames; ++i) {
        const auto d = compareRgb(scene.render(), e.clip.frames[std::size_t(i)], c.width, c.height);
        EXPECT_TRUE(d.closeEnough()) << "frame " << i << " " << d;
        scene.player->advance();
    }
    EXPECT_TRUE(scene.renderer->warnings().empty());
    // Seeking back shows the frame of the movie's time, decoded from its key frame.
    for (int frame : {4, 12, 1, 8}) {
        scene.player->gotoFrame(frame);
        const auto d =
            compareRgb(scene.render(), e.clip.frames[std::size_t(frame - 1)], c.width, c.height);
        EXPECT_TRUE(d.closeEnough()) << "frame " << frame << " " << d;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, EmbeddedVideo,
    ::testing::Values(CodecCase{"flv", 2, 160, 120}, CodecCase{"flv", 2, 176, 144},
                      CodecCase{"flashsv", 3, 96, 64}, CodecCase{"flashsv2", 6, 112, 80}),
    [](const auto& info) {
        return std::string(info.param.encoder) + "_" + std::to_string(info.param.width);
    });

TEST(EmbeddedVideoPlacement, MatrixAndColourTransformApply) {
    Place place;
    place.hasMatrix = true;
    place.matrix.scaleX = place.matrix.scaleY = 2;
    place.matrix.translateX = 10 * kPx;
    place.matrix.translateY = 6 * kPx;
    place.hasColorTransform = true;
    place.colorTransform.hasMult = true;
    place.colorTransform.mult[0] = 0;  // no red
    place.version = 3;
    const Embedded e = embed({}, 2, place, {0, 340 * kPx, 0, 260 * kPx});
    Scene scene(e.movie);
    scene.player->advance();
    scene.player->advance();
    const QImage drawn = scene.render(Renderer::Quality::Low);
    QImage expected = referenceImage(e.clip, 2).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            expected.setPixel(x, y, expected.pixel(x, y) & 0xFF00FFFF);
    expected = expected.scaled(320, 240);  // nearest, as the low quality draws
    const QImage region = drawn.copy(10, 6, 320, 240).convertToFormat(QImage::Format_RGB32);
    std::int64_t total = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const QRgb a = region.pixel(x, y), b = expected.pixel(x, y);
            total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                     std::abs(qBlue(a) - qBlue(b));
        }
    EXPECT_LT(double(total) / (320 * 240 * 3), 0.5);
    // Outside the video, the stage's white.
    EXPECT_EQ(drawn.pixel(5, 3), qRgb(255, 255, 255));
    EXPECT_EQ(drawn.pixel(335, 255), qRgb(255, 255, 255));
}

TEST(EmbeddedVideoPlacement, PicturesFillTheSizeTheStreamDeclares) {
    // Coded at 160x120, declared 80x60: drawn into 80x60.
    const Embedded e = embed({}, 2, {}, {0, 160 * kPx, 0, 120 * kPx}, 80, 60);
    Scene scene(e.movie);
    const QImage drawn = scene.render(Renderer::Quality::High);
    const QImage expected =
        referenceImage(e.clip, 0).scaled(80, 60, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            const QRgb p = expected.pixel(x, y);
            rgb.insert(rgb.end(),
                       {std::uint8_t(qRed(p)), std::uint8_t(qGreen(p)), std::uint8_t(qBlue(p))});
        }
    EXPECT_LT(compareRgb(drawn, rgb, 80, 60).mean, 12);
    for (QPoint p : {QPoint(81, 10), QPoint(10, 61), QPoint(159, 119)})
        EXPECT_EQ(drawn.pixel(p), qRgb(255, 255, 255));
}

TEST(EmbeddedVideoPlacement, DecodingOnItsOwnThreadCatchesUp) {
    const Embedded e = embed({}, 2);
    Scene scene(e.movie);
    std::atomic<int> ready{0};
    scene.renderer->decodeVideoInBackground([&] { ++ready; });
    for (int i = 0; i < 6; ++i) {
        const int before = ready.load();
        QImage drawn = scene.render();
        auto d = compareRgb(drawn, e.clip.frames[std::size_t(i)], 160, 120);
        if (!d.closeEnough()) {
            // Not decoded yet: the drawing showed the picture before, and the callback comes.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (ready.load() == before && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            drawn = scene.render();
            d = compareRgb(drawn, e.clip.frames[std::size_t(i)], 160, 120);
        }
        EXPECT_TRUE(d.closeEnough()) << "frame " << i << " " << d;
        scene.player->advance();
    }
}

// A stream playing inside a sprite (its frames in the sprite's timeline), masked to its left
// half by a clip layer on the main timeline.
TEST(EmbeddedVideoPlacement, VideoInASpriteUnderAMask) {
    const testing::Clip clip = testing::encodeClip({});
    const video::FlvFile flv = video::indexFlv(clip.flv);
    std::vector<std::vector<testing::Tag>> spriteFrames;
    for (int i = 0; i < 4; ++i) {
        const auto& packet = flv.video[std::size_t(i)].packet;
        Place p;
        p.depth = 1;
        p.ratio = i;
        if (i == 0)
            p.characterId = 1;
        else
            p.move = true;
        spriteFrames.push_back({{kVideoFrame, testing::videoFrame(1, std::uint16_t(i),
                                                                  {packet.begin(), packet.end()})},
                                testing::placeTag(p)});
    }
    MovieBuilder m;
    m.stage({0, 160 * kPx, 0, 120 * kPx}).background(255, 255, 255);
    Place mask;
    mask.depth = 1;
    mask.characterId = 3;
    mask.clipDepth = 2;
    testing::addFrame(m, {{kDefineVideoStream, testing::defineVideoStream(1, 4, 160, 120, 2)},
                          testing::spriteTag(2, spriteFrames),
                          testing::rectShapeTag(3, 80 * kPx, 120 * kPx),
                          testing::placeTag(mask),
                          testing::placeTag(2, 2)});
    for (int i = 1; i < 4; ++i) testing::addFrame(m, {});
    Scene scene(m.build());
    for (int i = 0; i < 4; ++i) {
        const QImage drawn = scene.render(Renderer::Quality::Low);
        const QImage left = drawn.copy(0, 0, 80, 120);
        const QImage reference = referenceImage(clip, std::size_t(i)).copy(0, 0, 80, 120);
        std::vector<std::uint8_t> rgb(reference.constBits(), reference.constBits() + 80 * 120 * 3);
        EXPECT_TRUE(compareRgb(left, rgb, 80, 120).closeEnough()) << "frame " << i;
        EXPECT_EQ(drawn.pixel(120, 60), qRgb(255, 255, 255)) << "masked out";
        scene.player->advance();
    }
}

TEST(EmbeddedVideoPlacement, UnknownCodecIsReportedNotDrawn) {
    testing::EmbeddedVideo v;
    v.width = 32;
    v.height = 32;
    v.codec = 9;
    v.frames = {{1, 2, 3}, {4, 5, 6}};
    Scene scene(testing::embeddedVideoMovie(v));
    const QImage drawn = scene.render();
    EXPECT_EQ(drawn.pixel(16, 16), qRgb(255, 255, 255));
    ASSERT_EQ(scene.renderer->warnings().counts().count("video codec not decoded"), 1u);
    EXPECT_EQ(findUndrawable(*scene.movie).counts().count("video codec not decoded"), 1u);
}

}  // namespace
}  // namespace swf::render::test
