// quelmar-render on a movie with embedded video: each frame drawn is the picture of the movie
// time it belongs to, the same whichever way the frame is reached, and ffmpeg's own decode of
// that picture.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>

#include "ffmpeg_clips.h"
#include "render_tool_run.h"
#include "swf/video/flv_file.h"
#include "tests/video/picture_compare.h"
#include "video_writer.h"

namespace {

using namespace swf::testing;

int runRender(const QStringList& args, QString* out = nullptr) {
    const ToolRun run = runRenderTool(args);
    if (out) *out = run.out;
    return run.exitCode;
}

void writeFile(const QString& path, const Bytes& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

bool isBlank(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
    return true;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(RenderToolVideo, EachFrameShowsThePictureOfItsMovieTime) {
    const Clip clip = encodeClip({});  // Sorenson, 160x120, 12 frames, key frames every 5
    const swf::video::FlvFile flv = swf::video::indexFlv(clip.flv);
    EmbeddedVideo v;
    v.width = 160;
    v.height = 120;
    for (const auto& p : flv.video) v.frames.emplace_back(p.packet.begin(), p.packet.end());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString movie = dir.filePath("video.swf");
    {
        const Bytes bytes = embeddedVideoMovie(v);
        QFile f(movie);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    ASSERT_EQ(runRender({movie, "--frames", "1-12", "-o", dir.filePath("f-%02d.png")}), 0);
    for (int i = 1; i <= 12; ++i) {
        const QImage image(dir.filePath(QString("f-%1.png").arg(i, 2, 10, QChar('0'))));
        ASSERT_FALSE(image.isNull()) << i;
        const auto d = compareRgb(image, clip.frames[std::size_t(i - 1)], 160, 120);
        EXPECT_TRUE(d.closeEnough()) << "frame " << i << " " << d;
    }
    // A frame drawn on its own (reached without drawing the ones before) is the same file.
    for (int frame : {7, 12, 3}) {
        const QString one = dir.filePath(QString("one-%1.png").arg(frame));
        ASSERT_EQ(runRender({movie, "--frame", QString::number(frame), "-o", one}), 0);
        EXPECT_EQ(fileBytes(one),
                  fileBytes(dir.filePath(QString("f-%1.png").arg(frame, 2, 10, QChar('0')))))
            << frame;
    }
}

// A script plays an FLV next to the movie through NetStream into a Video: the stream arrives
// one tick after play(), and from then on each tick shows the stream frame of its time, the
// same on every run; the scripts hear the classic status sequence and the metadata.
TEST(RenderToolVideo, NetStreamPlaysTheFlvBesideTheMovieFrameByFrame) {
    const Clip clip = encodeClip({});  // 12 frames at 10 a second
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath("clip.flv"), clip.flv);
    const QString movie = dir.filePath("player.swf");
    writeFile(movie, netStreamMovie("clip.flv", 160, 120, 20, 10));
    QString trace;
    ASSERT_EQ(
        runRender({movie, "--frames", "1-15", "--trace", "-o", dir.filePath("f-%02d.png")}, &trace),
        0);
    EXPECT_EQ(trace.split('\n', Qt::SkipEmptyParts),
              QStringList({"status NetStream.Play.Start", "metadata 160",
                           "status NetStream.Buffer.Full", "status NetStream.Buffer.Flush",
                           "status NetStream.Play.Stop", "status NetStream.Buffer.Empty"}));
    auto frame = [&](int tick) {
        return QImage(dir.filePath(QString("f-%1.png").arg(tick, 2, 10, QChar('0'))));
    };
    EXPECT_TRUE(isBlank(frame(1)));  // play() was just called
    for (int tick = 2; tick <= 15; ++tick) {
        // The last frame stays once the stream has stopped.
        const int shown = std::min(tick - 2, 11);
        const auto d = compareRgb(frame(tick), clip.frames[std::size_t(shown)], 160, 120);
        EXPECT_TRUE(d.closeEnough()) << "tick " << tick << " " << d;
    }
    // A missing file: StreamNotFound, and nothing drawn.
    const QString lost = dir.filePath("lost.swf");
    writeFile(lost, netStreamMovie("missing.flv", 160, 120, 20, 10));
    ASSERT_EQ(runRender({lost, "--frame", "3", "--trace", "-o", dir.filePath("lost.png")}, &trace),
              0);
    EXPECT_EQ(trace.split('\n', Qt::SkipEmptyParts),
              QStringList({"status NetStream.Play.Start", "status NetStream.Play.StreamNotFound"}));
    EXPECT_TRUE(isBlank(QImage(dir.filePath("lost.png"))));
}

// --audio: the FLV's own sound (AAC here) is in the sound of the ticks, from the tick its
// stream arrives, in step with the pictures.
TEST(RenderToolVideo, NetStreamSoundIsInTheAudio) {
    ClipSpec spec;
    spec.audio = "aac";
    spec.audioRate = 44100;
    const Clip clip = encodeClip(spec);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath("clip.flv"), clip.flv);
    const QString movie = dir.filePath("player.swf");
    writeFile(movie, netStreamMovie("clip.flv", 160, 120, 20, 10));
    const QString wav = dir.filePath("out.wav");
    ASSERT_EQ(runRender({movie, "--frames", "1-12", "--audio", wav}), 0);
    const QByteArray bytes = fileBytes(wav);
    ASSERT_GT(bytes.size(), 44);
    std::vector<std::int16_t> samples(std::size_t(bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.constData() + 44, samples.size() * 2);
    ASSERT_EQ(samples.size(), std::size_t(12 * 4410 * 2));
    // Tick 1: play() was just called, nothing to hear.
    for (std::size_t i = 0; i < 2 * 4410; ++i) ASSERT_EQ(samples[i], 0) << i;
    // Ticks 4 to 11: the 440 Hz tone, 880 zero crossings a second.
    int crossings = 0;
    double energy = 0;
    for (std::size_t f = 3 * 4410; f < 11 * 4410; ++f) {
        energy += double(samples[2 * f]) * samples[2 * f];
        if ((samples[2 * f] < 0) != (samples[2 * (f - 1)] < 0)) ++crossings;
    }
    EXPECT_GT(std::sqrt(energy / (8 * 4410)), 1000);
    EXPECT_NEAR(crossings / 0.8, 880, 44);
}

}  // namespace
