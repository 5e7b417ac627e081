/*
 * Runs MovieLoader against temporary folders and HTTP servers inside the test process, for a movie
 * opened from disk and for one opened from the web. A load returns an id at once; its progress and
 * ending are queued as events while the event loop runs, and the tests take them until a Completed
 * or Failed event carries that id. The fixtures build the movie's address and a loader with short
 * limits. The servers log their requests, so a refusal can be checked by the missing request as
 * well as by the failed event.
 */
#include "control/movie_loader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "qt_http_test_server.h"
#include "qt_test_application.h"

namespace control::testing {
namespace {

using namespace std::chrono_literals;
using host::testing::HttpRoute;
using host::testing::QtHttpTestServer;

// Base classes are constructed before members, so a fixture inheriting this has the Qt application
// in place before its servers, folder and loader are built. A call from SetUp() would come too
// late for them.
struct QtApplicationFirst {
    QtApplicationFirst() { host::testing::ensureQtApplication(); }
};

// Spins the event loop until the load ends and returns its ending (Failed "timed out" if not).
// Events taken on the way, for this load or others, are kept in `seen`.
LoadEvent waitForEnd(MovieLoader& loader, int id, std::vector<LoadEvent>* seen = nullptr) {
    std::vector<LoadEvent> local;
    std::vector<LoadEvent>& all = seen ? *seen : local;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Kept events are searched before new ones are taken, so an ending collected during an
        // earlier wait for another id is found at once. Without `seen`, events of other loads are
        // lost on return, because takeEvents() has already removed them from the loader.
        for (const LoadEvent& e : all)
            if (e.id == id && e.type != LoadEvent::Type::Progress) return e;
        if (clock.elapsed() > 10000) break;
        for (LoadEvent& e : loader.takeEvents()) all.push_back(std::move(e));
        QTest::qWait(5);
    }
    LoadEvent timedOut;
    timedOut.type = LoadEvent::Type::Failed;
    timedOut.message = "timed out";
    return timedOut;
}

// The 500 ms stall limit and 2 s connect limit lie well below the 10 s of waitForEnd(), so the
// loader's own message arrives before the helper's "timed out". The size limit is 1 << 20 =
// 1048576 bytes.
MovieFetchLimits quickLimits() {
    MovieFetchLimits limits;
    limits.maxBytes = 1 << 20;
    limits.connectTimeout = 2s;
    limits.stallTimeout = 500ms;
    return limits;
}

// ASSERT_TRUE needs a function returning void and leaves only this one; the caller carries on with
// the failure recorded. The file is closed when `f` goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A movie at site/game.swf with files beside and below it, and a secret one folder up that must
// stay out of reach both by path and through the link site/out.txt. `loader` is declared after
// `dir`, so it is destroyed before the folder is removed.
class LocalMovieLoads : public ::testing::Test, QtApplicationFirst {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString root = dir.path();
        writeFile(root + "/site/game.swf", "FWS");
        writeFile(root + "/site/level1.swf", "level one");
        writeFile(root + "/site/data/levels.xml", "<levels/>");
        writeFile(root + "/secret.txt", "secret");
        QFile::link(root + "/secret.txt", root + "/site/out.txt");
        auto address = movieAddress(root + "/site/game.swf");
        ASSERT_TRUE(std::holds_alternative<MovieAddress>(address));
        loader = std::make_unique<MovieLoader>(std::get<MovieAddress>(address), quickLimits());
    }
    QTemporaryDir dir;
    std::unique_ptr<MovieLoader> loader;
};

// The accepted rows show that a query plays no part in finding a local file, that a backslash
// separates folders, and that a full file address works if it points inside the movie's folder.
TEST_F(LocalMovieLoads, FilesBesideTheMovieAndNothingElse) {
    QtHttpTestServer server;
    server.serve("/x.txt", HttpRoute().withBody("web"));
    struct Case {
        QString address;
        QByteArray content;  // empty: the load fails
    };
    const Case cases[] = {
        {"level1.swf", "level one"},
        {"data/levels.xml?nocache=12345", "<levels/>"},
        {"data\\levels.xml", "<levels/>"},
        {QUrl::fromLocalFile(dir.path() + "/site/level1.swf").toString(), "level one"},
        {"../secret.txt", ""},
        {dir.path() + "/secret.txt", ""},
        {"out.txt", ""},
        {"missing.swf", ""},
        {"C:\\games\\level1.swf", ""},
        {server.url("/x.txt").toString(), ""},
        {"javascript:alert(1)", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // load() gives an id even for an address it will refuse; the refusal comes later as a
        // Failed event with a message.
        const int id = loader->load(c.address);
        const LoadEvent end = waitForEnd(*loader, id);
        if (c.content.isEmpty()) {
            EXPECT_EQ(end.type, LoadEvent::Type::Failed) << c.address.toStdString();
            EXPECT_FALSE(end.message.isEmpty());
        } else {
            EXPECT_EQ(end.type, LoadEvent::Type::Completed)
                << c.address.toStdString() << ": " << end.message.toStdString();
            EXPECT_EQ(end.bytes, c.content) << c.address.toStdString();
        }
    }
    EXPECT_EQ(server.requests().size(), 0u);  // a local movie reaches no network
    EXPECT_EQ(loader->running(), 0);
}

TEST_F(LocalMovieLoads, OutcomesWaitForTheMovieToTakeThem) {
    int announced = 0;
    QObject::connect(loader.get(), &MovieLoader::eventsReady, [&] { ++announced; });
    const int id = loader->load("level1.swf");
    // Nothing is announced from inside load(); the ending is queued until taken.
    EXPECT_EQ(announced, 0);
    // The signal comes only once qWait() runs the event loop: one signal for one queued event,
    // since this small file yields an ending and no Progress.
    QTest::qWait(20);
    EXPECT_EQ(announced, 1);
    auto events = loader->takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, id);
    EXPECT_TRUE(loader->takeEvents().empty());
    const int cancelled = loader->load("level1.swf");
    loader->cancel(cancelled);
    EXPECT_TRUE(loader->takeEvents().empty());
}

// A movie at /games/game.swf on `site`. The movie file itself is not served, since the loader
// needs only its address. Members are built before the constructor body, so `site` can already
// give its url() there, and `loader`, declared last, is destroyed before the servers.
class WebMovieLoads : public ::testing::Test, QtApplicationFirst {
  protected:
    WebMovieLoads() {
        auto address = movieAddress(site.url("/games/game.swf").toString());
        loader = std::make_unique<MovieLoader>(std::get<MovieAddress>(address), quickLimits());
    }
    QtHttpTestServer site;
    QtHttpTestServer other;  // another origin: same address, another port
    std::unique_ptr<MovieLoader> loader;

    static QByteArray policy(const QByteArray& domain) {
        return "<?xml version=\"1.0\"?><cross-domain-policy><allow-access-from domain=\"" + domain +
               "\"/></cross-domain-policy>";
    }
    int requestsFor(const QtHttpTestServer& server, const QByteArray& target) {
        int n = 0;
        for (const auto& r : server.requests()) n += r.target == target;
        return n;
    }
};

// Relative names resolve against the movie's folder and a leading slash against the server's root,
// so levels.xml?v=2 is requested as /games/levels.xml?v=2. Unlike for a local movie the query is
// sent, though the route is registered without it.
TEST_F(WebMovieLoads, SameOriginRelativeAndAbsolute) {
    site.serve("/games/levels.xml", HttpRoute().withBody("<levels/>"));
    site.serve("/top.txt", HttpRoute().withBody("top"));
    const LoadEvent a = waitForEnd(*loader, loader->load("levels.xml?v=2"));
    EXPECT_EQ(a.type, LoadEvent::Type::Completed) << a.message.toStdString();
    EXPECT_EQ(a.bytes, "<levels/>");
    EXPECT_EQ(requestsFor(site, "/games/levels.xml?v=2"), 1);
    const LoadEvent b = waitForEnd(*loader, loader->load("/top.txt"));
    EXPECT_EQ(b.bytes, "top");
    const LoadEvent missing = waitForEnd(*loader, loader->load("nothing.xml"));
    EXPECT_EQ(missing.type, LoadEvent::Type::Failed);
    EXPECT_TRUE(missing.message.contains("404")) << missing.message.toStdString();
    const LoadEvent file = waitForEnd(*loader, loader->load("file:///etc/passwd"));
    EXPECT_EQ(file.type, LoadEvent::Type::Failed);
    EXPECT_TRUE(file.message.contains("local files")) << file.message.toStdString();
}

// The request sets no header but X-Game, so the form content type the server sees is one the
// loader adds.
TEST_F(WebMovieLoads, PostSendsTheBodyAndHeaders) {
    site.serve("/games/score", HttpRoute().withBody("ok=1"));
    FetchRequest post;
    post.method = "POST";
    post.body = "name=Ann&score=10";
    post.headers = {{"X-Game", "space"}};
    const LoadEvent e = waitForEnd(*loader, loader->load("score", post));
    EXPECT_EQ(e.bytes, "ok=1");
    ASSERT_EQ(site.requests().size(), 1u);
    const auto& r = site.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.body, "name=Ann&score=10");
    EXPECT_EQ(r.header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.header("x-game"), "space");
}

TEST_F(WebMovieLoads, AnotherHostNeedsItsPolicy) {
    other.serve("/data.xml", HttpRoute().withBody("<data/>"));
    const QString address = other.url("/data.xml").toString();
    // No policy file: refused, and the data itself is never asked for.
    const LoadEvent none = waitForEnd(*loader, loader->load(address));
    EXPECT_EQ(none.type, LoadEvent::Type::Failed);
    EXPECT_TRUE(none.message.contains("crossdomain.xml")) << none.message.toStdString();
    EXPECT_EQ(requestsFor(other, "/crossdomain.xml"), 1);
    EXPECT_EQ(requestsFor(other, "/data.xml"), 0);
}

TEST_F(WebMovieLoads, PolicyForAnotherDomainDoesNotLetIn) {
    other.serve("/crossdomain.xml", HttpRoute().withBody(policy("*.example.com")));
    other.serve("/data.xml", HttpRoute().withBody("<data/>"));
    const LoadEvent e = waitForEnd(*loader, loader->load(other.url("/data.xml").toString()));
    EXPECT_EQ(e.type, LoadEvent::Type::Failed);
    EXPECT_EQ(requestsFor(other, "/data.xml"), 0);
}

TEST_F(WebMovieLoads, PolicyAllowingTheMovieLetsItInOnceAsked) {
    other.serve("/crossdomain.xml", HttpRoute().withBody(policy("127.0.0.1")));
    other.serve("/data.xml", HttpRoute().withBody("<data/>"));
    // Both loads start before the event loop runs, so the second has to share the first one's
    // policy request. Their waits share `seen` too: the second ending may be taken during the
    // first wait, and takeEvents() would not return it again.
    const int first = loader->load(other.url("/data.xml").toString());
    const int second = loader->load(other.url("/data.xml").toString());
    std::vector<LoadEvent> seen;
    EXPECT_EQ(waitForEnd(*loader, first, &seen).bytes, "<data/>");
    EXPECT_EQ(waitForEnd(*loader, second, &seen).bytes, "<data/>");
    EXPECT_EQ(requestsFor(other, "/crossdomain.xml"), 1);  // asked once for both
    EXPECT_EQ(requestsFor(other, "/data.xml"), 2);
}

TEST_F(WebMovieLoads, RedirectToAnotherHostIsCheckedAgain) {
    site.redirect("/games/moved.xml", other.url("/data.xml").toString().toLatin1());
    other.serve("/data.xml", HttpRoute().withBody("<data/>"));
    const LoadEvent refused = waitForEnd(*loader, loader->load("moved.xml"));
    EXPECT_EQ(refused.type, LoadEvent::Type::Failed);
    EXPECT_EQ(requestsFor(other, "/data.xml"), 0);

    // With a policy on the other host (a fresh loader: policies are kept per movie).
    QtHttpTestServer allowing;
    // The same loader goes on here. `allowing` listens on its own port and so is a different
    // origin, and the refusal met at `other` does not carry over to it.
    allowing.serve("/crossdomain.xml", HttpRoute().withBody(policy("*")));
    allowing.serve("/data.xml", HttpRoute().withBody("<allowed/>"));
    site.redirect("/games/allowed.xml", allowing.url("/data.xml").toString().toLatin1());
    const LoadEvent followed = waitForEnd(*loader, loader->load("allowed.xml"));
    EXPECT_EQ(followed.type, LoadEvent::Type::Completed) << followed.message.toStdString();
    EXPECT_EQ(followed.bytes, "<allowed/>");
    EXPECT_EQ(followed.url, allowing.url("/data.xml"));
    // To a local file: never.
    site.redirect("/games/local.xml", "file:///etc/passwd");
    EXPECT_EQ(waitForEnd(*loader, loader->load("local.xml")).type, LoadEvent::Type::Failed);
}

// A second loader for the same movie, limited to 1000 bytes. The 5000-byte body breaks that limit;
// the stalling one has only 100 bytes and stops after 10, so it fails by the 500 ms stall limit
// instead.
TEST_F(WebMovieLoads, LoadsAreBoundedAsTheMovieIs) {
    MovieFetchLimits tight = quickLimits();
    tight.maxBytes = 1000;
    MovieLoader small(loader->movie(), tight);
    site.serve("/games/big.bin", HttpRoute().withBody(QByteArray(5000, 'b')));
    site.serve("/games/stall.bin",
               HttpRoute().withBody(QByteArray(100, 's')).stallingAfter(10).inPieces(10));
    const LoadEvent big = waitForEnd(small, small.load("big.bin"));
    EXPECT_EQ(big.type, LoadEvent::Type::Failed);
    EXPECT_TRUE(big.message.contains("limit")) << big.message.toStdString();
    const LoadEvent stalled = waitForEnd(small, small.load("stall.bin"));
    EXPECT_EQ(stalled.type, LoadEvent::Type::Failed);
    EXPECT_TRUE(stalled.message.contains("stalled")) << stalled.message.toStdString();
}

// Three pieces of 1000 bytes, 30 ms apart, leave time for Progress before the ending, and the
// first event already knows the full total. The event count is a lower bound because it depends on
// how the data arrives.
TEST_F(WebMovieLoads, ProgressComesBeforeTheEnd) {
    site.serve("/games/slow.bin", HttpRoute().withBody(QByteArray(3000, 'p')).inPieces(1000, 30ms));
    std::vector<LoadEvent> seen;
    const int id = loader->load("slow.bin");
    const LoadEvent end = waitForEnd(*loader, id, &seen);
    EXPECT_EQ(end.bytes.size(), 3000);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front().type, LoadEvent::Type::Progress);
    EXPECT_EQ(seen.front().total, 3000);
}

// waitUntilIdle() lets the loads finish but takes no events, so both endings are still queued
// afterwards and can be counted here.
TEST_F(WebMovieLoads, WaitingUntilIdleEndsEveryLoad) {
    site.serve("/games/a.txt", HttpRoute().withBody("a").inPieces(1, 20ms));
    site.serve("/games/b.txt", HttpRoute().withBody("b"));
    const int a = loader->load("a.txt");
    const int b = loader->load("b.txt");
    loader->waitUntilIdle(5s);
    EXPECT_EQ(loader->running(), 0);
    int ended = 0;
    for (const auto& e : loader->takeEvents())
        ended += (e.id == a || e.id == b) && e.type == LoadEvent::Type::Completed;
    EXPECT_EQ(ended, 2);
}

}  // namespace
}  // namespace control::testing
