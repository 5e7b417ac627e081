// The thumbnailer entry's Exec line run the way a file manager's thumbnail service runs it:
// the fields filled in, the program found on PATH, the PNG read back.

#include "desktop_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "avm1_assembler.h"
#include "qt_http_test_server.h"
#include "qt_test_application.h"
#include "swf_writer.h"
#include "timeline_tags.h"

#include <QDirIterator>
#include <QTest>

namespace desktoptest {
namespace {

using namespace swf::testing;

constexpr int kPx = 20;
const Color kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

// A 200x100 stage on grey; each frame is a list of tags, with shape 1 a red square and shape 2
// a blue one, 40 pixels wide, defined in the first frame.
Bytes movie(const std::vector<std::vector<Tag>>& frames,
            Rect stage = {0, 200 * kPx, 0, 100 * kPx}) {
    MovieBuilder m;
    m.stage(stage).background(128, 128, 128);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        std::vector<Tag> tags;
        if (f == 0)
            tags = {rectShapeTag(1, 40 * kPx, 40 * kPx, kRed),
                    rectShapeTag(2, 40 * kPx, 40 * kPx, kBlue)};
        tags.insert(tags.end(), frames[f].begin(), frames[f].end());
        addFrame(m, tags);
    }
    return m.build();
}

class Thumbnailer : public ::testing::Test {
  protected:
    QString write(const QString& name, const Bytes& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return f.fileName();
    }

    // Fills in the entry's Exec line (%s size, %i input path, %o output path), splits it at
    // blanks and runs it with the build's programs first on PATH, as the service would with
    // the installed ones.
    ProgramRun thumbnail(const QString& input, const QString& output, int size) {
        const auto entry = readKeyFileGroup(thumbnailerPath(), "Thumbnailer Entry");
        QStringList words = entry.value("Exec").split(' ', Qt::SkipEmptyParts);
        EXPECT_FALSE(words.isEmpty());
        for (QString& word : words) {
            word.replace("%s", QString::number(size));
            word.replace("%i", input);
            word.replace("%o", output);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", binDir() + ":" + env.value("PATH"));
        env.remove("QT_QPA_PLATFORM");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        const QString program =
            QStandardPaths::findExecutable(words.takeFirst(), env.value("PATH").split(':'));
        EXPECT_TRUE(program.startsWith(binDir())) << program.toStdString();
        return run(program, words, env);
    }

    QTemporaryDir dir;
};

struct PictureCase {
    const char* name;
    std::vector<std::vector<Tag>> frames;
    QColor middle;  // the colour at the middle of the thumbnail
};

class ThumbnailPictures : public Thumbnailer, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(ThumbnailPictures, ShowTheFirstFrameWithAnythingOnIt) {
    const PictureCase& c = GetParam();
    const QString out = dir.filePath("thumb.png");
    const ProgramRun r = thumbnail(write("movie.swf", movie(c.frames)), out, 128);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out + r.err, "");
    const QImage image(out);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(128, 64));
    // The square, placed at (80, 30) on the stage, is at (64, 32) when scaled by 0.64.
    EXPECT_EQ(image.pixelColor(64, 32), c.middle);
    EXPECT_EQ(image.pixelColor(2, 2), QColor(128, 128, 128));
}

const std::int32_t kX = 80 * kPx, kY = 30 * kPx;
// Action bytes: 0x81 go to a frame (counting from 0), 0x07 stop. Frame 4 of the script case
// holds the blue square of frame 3 under a red one.
const PictureCase kPictureCases[] = {
    {"PictureOnTheFirstFrame", {{placeTag(1, 1, kX, kY)}, {placeTag(2, 2, kX, kY)}}, Qt::red},
    {"BlankFirstFramesAreSkipped", {{}, {}, {placeTag(1, 1, kX, kY)}}, Qt::red},
    {"AScriptJumpsPastABluePicture",
     {{},
      {actionTag({0x81, 0x02, 0x00, 0x03, 0x00, 0x07})},
      {placeTag(2, 2, kX, kY)},
      {placeTag(3, 1, kX, kY)}},
     Qt::red},
    {"AMovieStoppedOnABlankFrameIsSteppedOn",
     {{actionTag({0x07})}, {placeTag(2, 2, kX, kY)}},
     Qt::blue},
};

INSTANTIATE_TEST_SUITE_P(Movies, ThumbnailPictures, ::testing::ValuesIn(kPictureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Thumbnailer, AMovieBlankForLongIsShownByItsFirstFrame) {
    std::vector<std::vector<Tag>> frames(40);
    frames.back() = {placeTag(1, 1, kX, kY)};
    const QString out = dir.filePath("thumb.png");
    const ProgramRun r = thumbnail(write("blank.swf", movie(frames)), out, 128);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage image(out);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(64, 32), QColor(128, 128, 128)) << "only a few frames are tried";
}

struct SizeCase {
    Rect stage;
    int size;
    QSize expected;
};

TEST_F(Thumbnailer, TheLongerSideIsAtMostTheSizeAskedForAndSmallMoviesDoNotGrow) {
    const SizeCase cases[] = {
        {{0, 550 * kPx, 0, 400 * kPx}, 256, {256, 186}},
        {{0, 400 * kPx, 0, 800 * kPx}, 128, {64, 128}},
        {{0, 1000 * kPx, 0, 1000 * kPx}, 512, {512, 512}},
        {{0, 60 * kPx, 0, 30 * kPx}, 256, {60, 30}},
    };
    for (const SizeCase& c : cases) {
        const QString out = dir.filePath("thumb.png");
        QFile::remove(out);
        const ProgramRun r = thumbnail(write("movie.swf", movie({{}}, c.stage)), out, c.size);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(QImage(out).size(), c.expected) << c.size;
    }
}

TEST_F(Thumbnailer, ADamagedOrForeignFileGivesNoFileAndStatusOne) {
    Bytes damaged = movie({{placeTag(1, 1, kX, kY)}});
    // A compressed movie whose compressed stream is cut to pieces.
    MovieBuilder compressed;
    compressed.compression(Compression::Zlib).background(1, 2, 3).showFrame();
    Bytes broken = compressed.build();
    for (std::size_t i = 8; i < broken.size(); ++i) broken[i] = 0xA5;
    const struct {
        const char* name;
        Bytes bytes;
        const char* says;
    } files[] = {
        {"broken.swf", broken, "broken.swf: damaged at byte [0-9]+: "},
        {"text.swf", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'},
         "text.swf: not a Flash movie"},
        {"empty.swf", Bytes{}, "empty.swf: not a Flash movie"},
        {"header-only.swf", Bytes(damaged.begin(), damaged.begin() + 10),
         "header-only.swf: damaged at byte [0-9]+: "},
    };
    for (const auto& f : files) {
        const QString out = dir.filePath(QString(f.name) + ".png");
        const ProgramRun r = thumbnail(write(f.name, f.bytes), out, 128);
        EXPECT_FALSE(r.crashed) << f.name;
        EXPECT_EQ(r.exitCode, 1) << f.name;
        EXPECT_FALSE(QFile::exists(out)) << f.name;
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("quelmar-render: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QRegularExpression(f.says))) << r.err.toStdString();
    }
    const ProgramRun missing =
        thumbnail(dir.filePath("no-such.swf"), dir.filePath("none.png"), 128);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("none.png")));
}

TEST_F(Thumbnailer, AnOutputThatCannotBeWrittenIsStatusOne) {
    const QString out = dir.filePath("no-such-folder/thumb.png");
    const ProgramRun r = thumbnail(write("movie.swf", movie({{placeTag(1, 1, kX, kY)}})), out, 128);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("cannot write")) << r.err.toStdString();
}

// A sprite of the red square exported as "red", which frame 1's script attaches at the square's
// usual place: the picture exists only once the script has run.
Tag redSpriteExport() {
    return {kExportAssets, assetList({{10, "red"}})};
}

TEST_F(Thumbnailer, APictureMadeByTheFirstFramesScriptIsShown) {
    const Bytes script = assemble(R"(
        push 1, "r", "red", 3, "_root"
        getVariable
        push "attachMovie"
        callMethod
        pop
        push "_root"
        getVariable
        push "r"
        getMember
        push "_x", 80
        setMember
        push "_root"
        getVariable
        push "r"
        getMember
        push "_y", 30
        setMember
        stop
    )");
    const Bytes bytes =
        movie({{spriteTag(10, {{placeTag(1, 1)}}), redSpriteExport(), actionTag(script)}});
    const QString out = dir.filePath("thumb.png");
    const ProgramRun r = thumbnail(write("scripted.swf", bytes), out, 128);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage image(out);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(64, 32), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(128, 128, 128));
}

// A movie whose first frame opens a link, loads a movie and variables from a server that is
// listening, and saves a shared object: the thumbnail is made and none of it happens.
TEST_F(Thumbnailer, ScriptsOpenNoLinksLoadNothingAndSaveNothing) {
    host::testing::ensureQtApplication();
    host::testing::QtHttpTestServer server;
    for (const char* path : {"/link", "/movie.swf", "/vars.txt"})
        server.serve(path, host::testing::HttpRoute().withBody("x=1"));
    const auto address = [&](const char* path) {
        return server.url(path).toString().toStdString();
    };
    const Bytes script = assemble("push \"" + address("/link") +
                                  "\", \"_blank\"\n"
                                  "getURL2 0\n"
                                  "push \"" +
                                  address("/movie.swf") +
                                  "\", \"_level1\"\n"
                                  "getURL2 64\n"
                                  "push \"" +
                                  address("/vars.txt") +
                                  "\", \"_root\"\n"
                                  "getURL2 128\n"
                                  "push \"so\", \"t\", 1, \"SharedObject\"\n"
                                  "getVariable\n"
                                  "push \"getLocal\"\n"
                                  "callMethod\n"
                                  "setVariable\n"
                                  "push \"so\"\n"
                                  "getVariable\n"
                                  "push \"data\"\n"
                                  "getMember\n"
                                  "push \"x\", 1\n"
                                  "setMember\n"
                                  "push 0, \"so\"\n"
                                  "getVariable\n"
                                  "push \"flush\"\n"
                                  "callMethod\n"
                                  "pop\n");
    const QString input = write("busy.swf", movie({{placeTag(1, 1, kX, kY), actionTag(script)}}));
    const QString out = dir.filePath("thumb.png");
    // Every place a program may keep things, empty, so that anything saved shows.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "TMPDIR"})
        env.insert(name, home.path());
    QTemporaryDir runtime;  // Qt's own sockets and locks, which are not the movie's doing
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(binDir() + "/quelmar-render", {"--thumbnail", "128", input, out});
    // The server answers from this event loop, so it is kept running until the program ends.
    for (int i = 0; i < 1000 && p.state() != QProcess::NotRunning; ++i) QTest::qWait(10);
    QTest::qWait(100);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QImage(out).pixelColor(64, 32), QColor(Qt::red));
    for (const char* path : {"/link", "/movie.swf", "/vars.txt"})
        EXPECT_EQ(server.requestCount(path), 0) << path;
    QDirIterator saved(home.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                       QDirIterator::Subdirectories);
    EXPECT_FALSE(saved.hasNext()) << "saved " << saved.next().toStdString();
}

}  // namespace
}  // namespace desktoptest
