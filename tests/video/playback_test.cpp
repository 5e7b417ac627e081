// Playing a stream's frames in any order: the pictures are those of ffmpeg's decode, seeking
// back decodes from the previous key frame, the picture budget holds, and the decoding thread
// gives the same pictures.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "ffmpeg_clips.h"
#include "picture_compare.h"
#include "swf/video/decode_worker.h"
#include "swf/video/flv_file.h"
#include "swf/video/key_frame.h"
#include "swf/video/playback.h"

namespace swf::video {
namespace {

using testing::compareRgb;

// A Sorenson clip of 12 frames with key frames at 0, 5 and 10, shared by the tests here.
const testing::Clip& clip() {
    static const testing::Clip c = testing::encodeClip({});
    return c;
}

std::vector<EncodedFrame> framesOf(const testing::Clip& c) {
    const FlvFile f = indexFlv(c.flv);
    std::vector<EncodedFrame> out;
    for (std::size_t i = 0; i < f.video.size(); ++i)
        out.push_back({int(i), f.video[i].key, f.video[i].packet});
    return out;
}

std::shared_ptr<Playback> playbackOf(const testing::Clip& c, std::size_t cacheBytes = 32 << 20) {
    PlaybackOptions o;
    o.decoder = {Codec::SorensonH263, Container::Flv};
    o.cacheBytes = cacheBytes;
    return std::make_shared<Playback>(o, framesOf(c));
}

bool shows(const QImage& image, int frame) {
    const auto& c = clip();
    const auto d = compareRgb(image, c.frames[std::size_t(frame)], c.spec.width, c.spec.height);
    return d.closeEnough();
}

TEST(Playback, KeyFramesAreWhereTheEncoderPutThem) {
    const auto frames = framesOf(clip());
    ASSERT_EQ(frames.size(), 12u);
    for (const EncodedFrame& f : frames) {
        EXPECT_EQ(f.key, f.number % 5 == 0) << f.number;
        // The frame's own header says the same as the FLV tag.
        EXPECT_EQ(isKeyFrame(Codec::SorensonH263, f.data), f.key) << f.number;
    }
}

TEST(Playback, SeekingDecodesFromThePreviousKeyFrame) {
    auto p = playbackOf(clip());
    struct Step {
        int frame;
        std::uint64_t decodedAfter;  // packets fed so far
    };
    const Step steps[] = {
        {0, 1},   {1, 2}, {2, 3}, {11, 5},  // over the key frame at 10: decodes 10 and 11
        {7, 8},                             // back: 5, 6, 7
        {8, 9},                             // on from 7
        {7, 9},                             // kept in the cache
        {3, 13},                            // back to the first key frame: 0..3
        {20, 13},                           // past the end: the last frame, still kept
        {-1, 13},                           // before the first frame: nothing
    };
    for (const Step& s : steps) {
        const QImage image = p->pictureAt(s.frame);
        EXPECT_EQ(p->decodedFrames(), s.decodedAfter) << "at frame " << s.frame;
        if (s.frame < 0) {
            EXPECT_TRUE(image.isNull());
        } else {
            EXPECT_TRUE(shows(image, std::min(s.frame, 11))) << "at frame " << s.frame;
        }
    }
}

TEST(Playback, PicturesStayWithinTheBudget) {
    const std::size_t frameBytes = std::size_t(clip().spec.width) * clip().spec.height * 4;
    auto p = playbackOf(clip(), 3 * frameBytes);
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(shows(p->pictureAt(i), i)) << i;
        EXPECT_LE(p->cachedBytes(), 3 * frameBytes);
    }
    // Evicted frames decode again, from their key frame.
    const std::uint64_t before = p->decodedFrames();
    EXPECT_TRUE(shows(p->pictureAt(2), 2));
    EXPECT_EQ(p->decodedFrames(), before + 3);
}

TEST(Playback, MissingKeyFrameShowsWhatDecodesAndRecoversAtTheNext) {
    auto frames = framesOf(clip());
    frames.erase(frames.begin());  // the first key frame is gone
    PlaybackOptions o;
    o.decoder = {Codec::SorensonH263, Container::Flv};
    Playback p(o, frames);
    for (int i = 1; i < 5; ++i) (void)p.pictureAt(i);  // whatever comes out; no crash
    for (int i = 5; i < 12; ++i) EXPECT_TRUE(shows(p.pictureAt(i), i)) << i;
}

TEST(Playback, GarbageFrameShowsTheLastGoodPicture) {
    auto frames = framesOf(clip());
    const std::vector<std::uint8_t> garbage(300, 0xA5);
    frames[3].data = garbage;
    PlaybackOptions o;
    o.decoder = {Codec::SorensonH263, Container::Flv};
    Playback p(o, frames);
    EXPECT_TRUE(shows(p.pictureAt(2), 2));
    EXPECT_TRUE(shows(p.pictureAt(3), 2));
    EXPECT_TRUE(shows(p.pictureAt(10), 10));
}

// The worker decodes; each request shows at once what is ready and the callback says when the
// frame asked for came.
TEST(Playback, DecodingThreadGivesTheSamePictures) {
    std::mutex m;
    std::condition_variable cv;
    int readyCount = 0;
    DecodeWorker worker;
    auto p = playbackOf(clip());
    worker.serve(p);
    p->setReadyCallback([&] {
        std::lock_guard lock(m);
        ++readyCount;
        cv.notify_all();
    });
    QImage previous;
    for (int frame : {0, 1, 2, 3, 9, 4}) {
        int seen;
        {
            std::lock_guard lock(m);
            seen = readyCount;
        }
        bool exact = false;
        QImage now = p->request(frame, &exact);
        if (!exact) {
            // Not ready: the picture shown before stays until it is.
            EXPECT_EQ(now.cacheKey(), previous.cacheKey()) << frame;
            std::unique_lock lock(m);
            ASSERT_TRUE(
                cv.wait_for(lock, std::chrono::seconds(20), [&] { return readyCount > seen; }));
            lock.unlock();
            now = p->request(frame, &exact);
        }
        EXPECT_TRUE(exact) << frame;
        EXPECT_TRUE(shows(now, frame)) << frame;
        previous = now;
    }
}

}  // namespace
}  // namespace swf::video
