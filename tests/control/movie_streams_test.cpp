// A movie's NetStream over the real loader: an FLV from a real HTTP server on 127.0.0.1 plays
// while it downloads, with the classic status sequence, and streams the sandbox refuses are
// not found.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <sstream>

#include "control/movie_loading.h"
#include "ffmpeg_clips.h"
#include "qt_http_test_server.h"
#include "qt_test_application.h"
#include "swf/script/script_engine.h"
#include "video_writer.h"

namespace control::testing {
namespace {

using host::testing::HttpRoute;
using host::testing::QtHttpTestServer;
using swf::script::Value;

// A movie with scripts, playing on a clock the test moves, its trace lines kept.
class StreamingMovie : public swf::script::ScriptHost {
  public:
    StreamingMovie(const QString& address, const std::string& streamUrl) : requests_(discard_) {
        MovieLoadingOptions options;
        options.keepAcrossRuns = false;
        options.requests = &requests_;
        loading_ = std::make_unique<MovieLoading>(address, options);
        const swf::testing::Bytes bytes = swf::testing::netStreamMovie(streamUrl, 160, 120);
        auto movie = std::make_shared<const swf::Movie>(swf::parseMovie(bytes));
        auto engine =
            std::make_unique<swf::script::ScriptEngine>(movie, swf::script::Settings{}, *this);
        engine_ = engine.get();
        loading_->attach(*engine);
        player_ = std::make_unique<swf::Player>(movie, swf::PlayerLimits{}, std::move(engine));
    }
    ~StreamingMovie() override {
        loading_->close();
        loading_->detach();
    }

    // One frame: loads are pumped, the clock moves on.
    void frame(double ms) {
        QTest::qWait(2);
        clock_ += ms;
        loading_->pump();
        player_->advance();
    }
    // Frames until a trace line says `line`, or ten seconds.
    bool until(const std::string& line, double ms = 10) {
        QElapsedTimer wall;
        wall.start();
        while (wall.elapsed() < 10000) {
            if (std::find(lines.begin(), lines.end(), line) != lines.end()) return true;
            frame(ms);
        }
        return false;
    }
    double streamMember(const char* name) {
        swf::script::Vm& vm = engine_->vm();
        const Value ns = vm.getMember(Value::object(vm.level(0)), "ns");
        return vm.toNumber(vm.getMember(ns, name));
    }

    std::vector<std::string> lines;

  private:
    void trace(std::string_view line) override { lines.emplace_back(line); }
    double elapsedMs() override { return clock_; }

    std::ostringstream discard_;
    PrintingMovieRequests requests_;
    std::unique_ptr<MovieLoading> loading_;
    swf::script::ScriptEngine* engine_ = nullptr;
    std::unique_ptr<swf::Player> player_;
    double clock_ = 0;
};

const swf::testing::Clip& clip() {
    static const swf::testing::Clip c = swf::testing::encodeClip({});
    return c;
}

QByteArray bytesOf(const swf::testing::Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

TEST(MovieStreams, WebFlvPlaysWhileItDownloads) {
    host::testing::ensureQtApplication();
    QtHttpTestServer site;
    // A tenth of the file every 40 ms: well behind a clock of 10 ms a frame.
    const QByteArray flv = bytesOf(clip().flv);
    site.serve("/films/clip.flv", HttpRoute().withBody(flv).inPieces(
                                      flv.size() / 10 + 1, std::chrono::milliseconds(40)));
    StreamingMovie movie(site.url("/films/player.swf").toString(), "clip.flv");
    ASSERT_TRUE(movie.until("status NetStream.Buffer.Full"));
    // Playing began before the last byte came.
    EXPECT_LT(movie.streamMember("bytesLoaded"), flv.size());
    EXPECT_EQ(movie.streamMember("bytesTotal"), flv.size());
    ASSERT_TRUE(movie.until("status NetStream.Buffer.Empty", 100));
    ASSERT_TRUE(movie.until("status NetStream.Play.Stop", 100));
    EXPECT_EQ(movie.streamMember("bytesLoaded"), flv.size());
    EXPECT_NEAR(movie.streamMember("time"), 1.1, 1e-9);
    // The sequence: started, metadata, full; then each time the clock outran the download
    // (on a busy machine perhaps never) empty and full; at the end flushed, stopped and empty.
    const auto& l = movie.lines;
    ASSERT_GE(l.size(), 6u);
    EXPECT_EQ(l[0], "status NetStream.Play.Start");
    EXPECT_EQ(l[1], "metadata 160");
    EXPECT_EQ(l[2], "status NetStream.Buffer.Full");
    EXPECT_EQ(l[l.size() - 3], "status NetStream.Buffer.Flush");
    EXPECT_EQ(l[l.size() - 2], "status NetStream.Play.Stop");
    EXPECT_EQ(l.back(), "status NetStream.Buffer.Empty");
    for (std::size_t i = 3; i + 3 < l.size(); i += 2) {
        EXPECT_EQ(l[i], "status NetStream.Buffer.Empty") << i;
        EXPECT_EQ(l[i + 1], "status NetStream.Buffer.Full") << i;
    }
}

TEST(MovieStreams, StreamsTheSandboxRefusesAreNotFound) {
    host::testing::ensureQtApplication();
    QtHttpTestServer site, other;
    other.serve("/clip.flv", HttpRoute().withBody(bytesOf(clip().flv)));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("movie"));
    QFile outside(dir.filePath("clip.flv"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write(bytesOf(clip().flv));
    outside.close();
    const QString localMovie = dir.filePath("movie/player.swf");
    QFile(localMovie).open(QIODevice::WriteOnly);
    struct Case {
        const char* what;
        QString movie;
        std::string stream;
    } cases[] = {
        {"missing on the movie's own host", site.url("/player.swf").toString(), "gone.flv"},
        {"another host without a policy", site.url("/player.swf").toString(),
         other.url("/clip.flv").toString().toStdString()},
        {"a file from a web movie", site.url("/player.swf").toString(),
         QUrl::fromLocalFile(dir.filePath("clip.flv")).toString().toStdString()},
        {"a local movie's parent folder", localMovie, "../clip.flv"},
        {"a local movie reaching the network", localMovie,
         other.url("/clip.flv").toString().toStdString()},
    };
    for (const Case& c : cases) {
        StreamingMovie movie(c.movie, c.stream);
        EXPECT_TRUE(movie.until("status NetStream.Play.StreamNotFound")) << c.what;
        EXPECT_EQ(movie.lines.front(), "status NetStream.Play.Start") << c.what;
        EXPECT_EQ(movie.streamMember("bytesLoaded"), 0) << c.what;
    }
    EXPECT_EQ(other.requestCount("/clip.flv"), 0);
}

}  // namespace
}  // namespace control::testing
