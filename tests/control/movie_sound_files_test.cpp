// Sound.loadSound through MovieLoading, with a real script machine and player and the movie's
// sound rendered frame by frame: MP3 files in temporary folders and on a real HTTP server on
// 127.0.0.1, as event sounds (started once onLoad says they are in) and streaming ones (heard
// while they download), with their ID3 tags, sizes and lengths, under the loading rules; and
// the sounds of a movie loaded into a clip, which plays its own as the main movie does.

#include "control/movie_loading.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "as_compiler.h"
#include "loading_stage.h"
#include "qt_http_test_server.h"
#include "qt_test_application.h"
#include "sound_fixtures.h"
#include "swf/player/player.h"
#include "swf/script/script_engine.h"
#include "swf/sound/frame_audio.h"
#include "timeline_tags.h"

namespace control::testing {
namespace {

using host::testing::HttpRoute;
using host::testing::QtHttpTestServer;
using swf::testing::Bytes;
using swf::testing::Samples;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr double kFps = 20;
constexpr std::size_t kTick = 2205;  // output frames in a frame

// A movie whose first frame runs `source` and stops there (its sounds play on).
Bytes movieRunning(const std::string& source) {
    swf::testing::MovieBuilder m;
    m.frameRate(kFps);
    Bytes actions = swf::testing::compileActions(source + "\nstop();");
    actions.push_back(0);
    swf::testing::addFrame(m, {{swf::testing::kDoAction, actions}});
    return m.build();
}

QByteArray bytesOf(const Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

void writeFile(const QString& path, const Bytes& bytes) {
    fs::create_directories(fs::path(path.toStdString()).parent_path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytesOf(bytes));
}

// One movie playing with its loads served and its sound rendered: each frame's sound goes to
// `sound`, and `tracedAt` tells in which frame each line was traced.
struct Stage : LoadingStage {
    Stage(const QString& address, const Bytes& bytes) : LoadingStage(address, bytes) {
        audio = std::make_unique<swf::sound::FrameAudio>(*player);
    }
    ~Stage() override { audio.reset(); }

    void frame() override {
        audio->renderFrame(sound);
        loading->pump();
        player->advance();
        host.now += 1000 / kFps;
        ++frames;
    }
    // The frame a line was traced in (-1: never).
    int tracedAt(const std::string& line) const {
        auto it = std::find(host.lines.begin(), host.lines.end(), line);
        return it == host.lines.end() ? -1 : lineFrames.at(std::size_t(it - host.lines.begin()));
    }
    bool traced(const std::string& line) {
        while (lineFrames.size() < host.lines.size()) lineFrames.push_back(frames);
        return tracedAt(line) >= 0;
    }

    std::unique_ptr<swf::sound::FrameAudio> audio;
    Samples sound;
    int frames = 0;
    std::vector<int> lineFrames;
};

// The length Sound.duration should give for an MP3 file of LAME frames at 44.1 kHz.
double durationOf(const Bytes& body) {
    return std::round(static_cast<double>(swf::testing::splitMp3Frames(body).size()) * 1152 * 1000 /
                      44100);
}

const char* kEventScript = R"(
    var s = new Sound();
    s.onID3 = function() { trace("id3 " + s.id3.artist + " / " + s.id3.songname + " / " + s.id3.album); };
    s.onLoad = function(ok) {
        trace("loaded " + ok + " " + s.getBytesLoaded() + " of " + s.getBytesTotal() + " lasting " + s.duration);
        s.start();
    };
    s.onSoundComplete = function() { trace("complete at " + s.position); };
    s.loadSound("music/tone.mp3", false);
    var outside = new Sound();
    outside.onLoad = function(ok) { trace("outside " + ok); };
    outside.loadSound("../tone.mp3", false);
    var missing = new Sound();
    missing.onLoad = function(ok) { trace("missing " + ok); };
    missing.loadSound("music/none.mp3", true);
)";

TEST(MovieSoundFiles, ALocalFileLoadsAsAnEventSoundWithItsTagsThenPlays) {
    QTemporaryDir dir;
    const QString site = dir.filePath("site");
    const Bytes body = swf::testing::mp3File(440, 1.0);
    Bytes file = swf::testing::id3v2Tag(3, {{"TPE1", "Ann"}, {"TIT2", "Tone"}});
    file.insert(file.end(), body.begin(), body.end());
    const Bytes v1 = swf::testing::id3v1Tag("Other", "Someone", "Album One", "2001", "", 3, 1);
    file.insert(file.end(), v1.begin(), v1.end());
    writeFile(site + "/music/tone.mp3", file);
    writeFile(dir.filePath("tone.mp3"), file);  // beside the movie's folder: out of reach
    const Bytes movie = movieRunning(kEventScript);
    writeFile(site + "/host.swf", movie);
    Stage stage(site + "/host.swf", movie);

    const std::string loaded = "loaded true " + std::to_string(file.size()) + " of " +
                               std::to_string(file.size()) + " lasting " +
                               std::to_string(static_cast<int>(durationOf(body)));
    ASSERT_TRUE(stage.playUntil([&] {
        return stage.traced(loaded) && stage.traced("outside false") &&
               stage.traced("missing false") &&
               stage.traced("complete at " + std::to_string(static_cast<int>(durationOf(body))));
    })) << ::testing::PrintToString(stage.host.lines);
    // The file came whole: one onID3 with the version 2 tag's names, and what only the version
    // 1 tag says (the album); its artist and title do not replace the first ones.
    EXPECT_TRUE(stage.traced("id3 Ann / Tone / Album One"));

    // Silent until onLoad started it, then a second of the tone.
    const auto heard = swf::testing::audibleSpan(stage.sound);
    const std::size_t startedAt = std::size_t(stage.tracedAt(loaded)) * kTick;
    EXPECT_GE(heard.begin, startedAt);
    EXPECT_LT(heard.begin, startedAt + 2 * kTick);
    EXPECT_NEAR(double(heard.end - heard.begin), 44100, 2500);
    EXPECT_NEAR(swf::testing::measuredHz(stage.sound, 0, heard.begin + 2000, heard.end - 2000), 440,
                5);
}

TEST(MovieSoundFiles, AStreamingFileFromTheWebIsHeardWhileItDownloads) {
    host::testing::ensureQtApplication();
    const Bytes file = swf::testing::mp3File(660, 1.5);
    QtHttpTestServer web;
    web.serve("/tone.mp3", HttpRoute().withBody(bytesOf(file)).inPieces(1500, 40ms));
    const Bytes movie = movieRunning(R"(
        var s = new Sound();
        s.onLoad = function(ok) { trace("loaded " + ok + " " + s.getBytesLoaded()); };
        s.onSoundComplete = function() { trace("complete"); };
        s.loadSound("tone.mp3", true);
    )");
    web.serve("/movie.swf", HttpRoute().withBody(bytesOf(movie)));
    Stage stage(web.url("/movie.swf").toString(), movie);

    const std::string loaded = "loaded true " + std::to_string(file.size());
    ASSERT_TRUE(stage.playUntil([&] { return stage.traced(loaded) && stage.traced("complete"); }))
        << ::testing::PrintToString(stage.host.lines);
    const auto heard = swf::testing::audibleSpan(stage.sound);
    // Heard well before the last byte came...
    EXPECT_LT(heard.begin, std::size_t(stage.tracedAt(loaded)) * kTick / 2);
    EXPECT_NEAR(swf::testing::medianHz(stage.sound, 0, heard.begin + 2000, heard.end - 2000), 660,
                5);
    // ...and every part of it was, once: gaps of waiting in between add nothing.
    constexpr std::size_t kWindow = 100;  // longer than a period of the tone
    std::size_t loud = 0;
    for (std::size_t at = heard.begin; at + kWindow <= heard.end; at += kWindow) {
        const Samples window(stage.sound.begin() + std::ptrdiff_t(2 * at),
                             stage.sound.begin() + std::ptrdiff_t(2 * (at + kWindow)));
        if (swf::testing::audibleSpan(window).end > 0) loud += kWindow;
    }
    EXPECT_NEAR(double(loud), durationOf(file) * 44.1, 2500);
}

TEST(MovieSoundFiles, ASecondStreamingLoadOnTheSameSoundReplacesTheFirst) {
    QTemporaryDir dir;
    writeFile(dir.filePath("long.mp3"), swf::testing::mp3File(440, 3.0));
    const Bytes next = swf::testing::mp3File(880, 0.5);
    writeFile(dir.filePath("next.mp3"), next);
    // The first track plays for ten frames (half a second), then the same object switches.
    const Bytes movie = movieRunning(R"(
        var s = new Sound();
        s.onSoundComplete = function() { trace("complete"); };
        s.loadSound("long.mp3", true);
        var frames = 0;
        _root.onEnterFrame = function() {
            frames = frames + 1;
            if (frames == 10) { trace("switch"); s.loadSound("next.mp3", true); }
        };
    )");
    writeFile(dir.filePath("movie.swf"), movie);
    Stage stage(dir.filePath("movie.swf"), movie);

    ASSERT_TRUE(stage.playUntil([&] { return stage.traced("complete"); }, 20))
        << ::testing::PrintToString(stage.host.lines);
    const std::size_t switchedAt = std::size_t(stage.tracedAt("switch")) * kTick;
    const auto heard = swf::testing::audibleSpan(stage.sound);
    EXPECT_LT(heard.begin, switchedAt);
    // Only the second track after the switch: the sound ends with it, long before the first
    // track would have.
    EXPECT_NEAR(double(heard.end), double(switchedAt) + durationOf(next) * 44.1, 4 * kTick);
    EXPECT_NEAR(swf::testing::medianHz(stage.sound, 0, switchedAt + 3000, heard.end - 2000), 880,
                5);
}

TEST(MovieSoundFiles, AWebMovieLoadsNoFileAndNoOtherHostWithoutItsPolicy) {
    host::testing::ensureQtApplication();
    QTemporaryDir dir;
    const Bytes file = swf::testing::mp3File(440, 0.2);
    writeFile(dir.filePath("tone.mp3"), file);
    QtHttpTestServer web, other;
    other.serve("/tone.mp3", HttpRoute().withBody(bytesOf(file)));
    const std::string source =
        "var a = new Sound(); a.onLoad = function(ok) { trace(\"file \" + ok); };"
        "a.loadSound(\"" +
        QUrl::fromLocalFile(dir.filePath("tone.mp3")).toString().toStdString() +
        "\", false);"
        "var b = new Sound(); b.onLoad = function(ok) { trace(\"other \" + ok); };"
        "b.loadSound(\"" +
        other.url("/tone.mp3").toString().toStdString() + "\", false);";
    const Bytes movie = movieRunning(source);
    Stage stage(web.url("/movie.swf").toString(), movie);
    ASSERT_TRUE(stage.playUntil([&] {
        return stage.traced("file false") && stage.traced("other false");
    })) << ::testing::PrintToString(stage.host.lines);
    EXPECT_EQ(other.requestCount("/tone.mp3"), 0);
    EXPECT_EQ(swf::testing::audibleSpan(stage.sound).end, 0U);
}

Bytes pcm16(const Samples& s) {
    Bytes b;
    for (std::int16_t v : s) {
        b.push_back(static_cast<std::uint8_t>(v & 0xff));
        b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
    }
    return b;
}

// A quarter second of a tone on one side of a stereo 44.1 kHz sound, as a DefineSound.
Bytes sideSound(std::uint16_t id, double hz, bool right) {
    Samples stereo;
    for (std::int16_t v : swf::testing::tone(hz, 44100, 11025)) {
        stereo.push_back(right ? 0 : v);
        stereo.push_back(right ? v : 0);
    }
    return swf::testing::defineSound(id, 3, 3, true, true, 11025, pcm16(stereo));
}

// The first frame where the right channel is heard.
std::size_t rightHeardAt(const Samples& s) {
    for (std::size_t i = 0; 2 * i + 1 < s.size(); ++i)
        if (std::abs(s[2 * i + 1]) > 2000) return i;
    return s.size();
}

TEST(LoadedMovieSounds, AMovieInAClipPlaysItsOwnEventSoundsAndStream) {
    using namespace swf::testing;
    QTemporaryDir dir;
    // The loaded movie: its sound 1 on the right at 880 Hz from its first frame, and a stream
    // of 1200 Hz in its frames 8 to 16, where it stops.
    MovieBuilder child;
    child.frameRate(kFps);
    child.tag(kDefineSound, sideSound(1, 880, true));
    child.tag(kStartSound, startSound(1, {}));
    child.tag(kSoundStreamHead, soundStreamHead(3, 3, true, false, kTick));
    child.showFrame();
    for (int f = 2; f <= 16; ++f) {
        if (f >= 8) child.tag(kSoundStreamBlock, pcm16(tone(1200, 44100, kTick, 1, 0, 0.3)));
        if (f == 16) {
            Bytes stop = compileActions("stop();");
            stop.push_back(0);
            child.tag(kDoAction, stop);
        }
        child.showFrame();
    }
    writeFile(dir.filePath("child.swf"), child.build());
    // The host: its own sound 1, on the left at 440 Hz, and the child loaded into a clip.
    MovieBuilder host;
    host.frameRate(kFps);
    host.tag(kDefineSound, sideSound(1, 440, false));
    host.tag(kStartSound, startSound(1, {}));
    Bytes actions = compileActions(
        "this.createEmptyMovieClip(\"box\", 1); box.loadMovie(\"child.swf\"); stop();");
    actions.push_back(0);
    host.tag(kDoAction, actions);
    host.showFrame();
    const Bytes movie = host.build();
    writeFile(dir.filePath("host.swf"), movie);
    Stage stage(dir.filePath("host.swf"), movie);

    ASSERT_TRUE(
        stage.playUntil([&] { return rightHeardAt(stage.sound) < stage.sound.size(); }, 20));
    EXPECT_NEAR(measuredHz(stage.sound, 0, 1000, 10000), 440, 5) << "the host's own sound 1";
    const std::size_t childAt = rightHeardAt(stage.sound);
    ASSERT_GE(stage.sound.size() / 2, childAt + 16 * kTick);
    EXPECT_NEAR(measuredHz(stage.sound, 1, childAt + 500, childAt + 10000), 880, 5)
        << "the loaded movie's sound 1, not the host's";
    EXPECT_NEAR(measuredHz(stage.sound, 0, childAt + 8 * kTick, childAt + 14 * kTick), 1200, 10)
        << "the loaded movie's stream";
}

}  // namespace
}  // namespace control::testing
