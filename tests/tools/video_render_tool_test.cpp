// quelmar-render on a movie with embedded video: each frame drawn is the picture of the movie
// time it belongs to, the same whichever way the frame is reached, and ffmpeg's own decode of
// that picture.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>

#include "ffmpeg_clips.h"
#include "swf/video/flv_file.h"
#include "tests/video/picture_compare.h"
#include "video_writer.h"

namespace {

using namespace swf::testing;

int runRender(const QStringList& args) {
    const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    QProcess p;
    p.start(QString::fromStdString((dir / "quelmar-render").string()), args);
    p.waitForFinished(120000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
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

}  // namespace
