// Embedded video in the movie control: pictures are decoded off the user-interface thread and
// each one shows once it has come, with no step of the player needed.

#include "control_fixture.h"
#include "ffmpeg_clips.h"
#include "swf/video/flv_file.h"
#include "tests/video/picture_compare.h"
#include "video_writer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

namespace {

using control::DispId;
using control::FlashControl;

class FlashControlVideo : public control::testing::ControlTest {};

TEST_F(FlashControlVideo, DecodedPicturesShowAsTheyCome) {
    const swf::testing::Clip clip = swf::testing::encodeClip({});
    const swf::video::FlvFile flv = swf::video::indexFlv(clip.flv);
    swf::testing::EmbeddedVideo v;
    v.width = 160;
    v.height = 120;
    for (const auto& p : flv.video) v.frames.emplace_back(p.packet.begin(), p.packet.end());
    FlashControl control;
    control.resize(160, 120);  // the stage's size: one movie pixel a pixel
    control.put(DispId::Movie, write("video.swf", swf::testing::embeddedVideoMovie(v)));
    control.call(DispId::Stop);
    auto showsFrame = [&](std::size_t frame) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000) {
            QCoreApplication::processEvents();
            const QImage image = control.grab().toImage();
            if (swf::testing::compareRgb(image, clip.frames[frame], 160, 120).closeEnough())
                return true;
        }
        return false;
    };
    EXPECT_TRUE(showsFrame(0));
    for (int i = 0; i < 3; ++i) control.call(DispId::Forward);
    EXPECT_TRUE(showsFrame(3));
    control.call(DispId::Back);  // back across no key frame: decoded again from frame 0
    EXPECT_TRUE(showsFrame(2));
}

// A movie stopped on its first frame plays an FLV beside it through NetStream: the control
// keeps ticking for the stream, and each tenth of a second of its clock shows the next frame.
TEST_F(FlashControlVideo, NetStreamPlaysInAStoppedMovie) {
    const swf::testing::Clip clip = swf::testing::encodeClip({});
    write("clip.flv", clip.flv);
    FlashControl control;
    useTestClock(control);
    control.resize(160, 120);
    control.put(DispId::Movie, write("player.swf", swf::testing::netStreamMovie(
                                                       "clip.flv", 160, 120, 60, 10, "stop")));
    auto showsFrame = [&](std::size_t frame) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000) {
            advance(control, std::chrono::nanoseconds(0));  // loads arrive, time stands
            QCoreApplication::processEvents();
            const QImage image = control.grab().toImage();
            if (swf::testing::compareRgb(image, clip.frames[frame], 160, 120).closeEnough())
                return true;
        }
        return false;
    };
    for (std::size_t frame = 0; frame < 12; ++frame) {
        EXPECT_TRUE(showsFrame(frame)) << frame;
        advance(control, std::chrono::milliseconds(100));
    }
}

}  // namespace
