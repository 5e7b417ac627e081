/*
 * Runs the movie fetcher against a local HTTP server and checks what it reports through its
 * signals. A typical test gives the server a route, attaches a FetchRecorder to the fetcher, calls
 * start() and then lets waitForEnd() turn the event loop until an ending or a timeout. Only after
 * that are the recorded progress, deliveries and the finished or failure value compared. The
 * fixture shares one server and one fetcher within a test, so the loops also show that a fetcher
 * can be started again after a success or a failure. The tests at the end of the address group
 * need no server: they check address and signature functions directly.
 */
#include "control/movie_fetcher.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

#include "fetch_test_support.h"
#include "qt_http_test_server.h"
#include "qt_test_application.h"

namespace control::testing {
namespace {

using namespace std::chrono_literals;
using host::testing::BodyFraming;
using host::testing::HttpRoute;
using host::testing::QtHttpTestServer;

// Puts the application set-up into a constructor so that it can run as part of member
// initialisation, ahead of the members declared after it.
struct QtApplicationFirst {
    QtApplicationFirst() { host::testing::ensureQtApplication(); }
};

class MovieFetcherTest : public ::testing::Test {
  protected:
    // Keeps tests short: 1 << 20 is a cap of 1,048,576 bytes, and a server that goes quiet ends a
    // test in about two seconds. Tests that need other limits replace these before calling
    // start().
    MovieFetcherTest() { setLimits(1 << 20, 2s, 2s); }

    // Starts from a default MovieFetchLimits and replaces the three named fields, so nothing
    // carries over from an earlier call.
    void setLimits(qint64 maxBytes, std::chrono::milliseconds connect,
                   std::chrono::milliseconds stall) {
        MovieFetchLimits limits;
        limits.maxBytes = maxBytes;
        limits.connectTimeout = connect;
        limits.stallTimeout = stall;
        fetcher.setLimits(limits);
    }

    // Must stay the first member. C++ constructs members in declaration order, so the application
    // exists before the server and the fetcher, and destroys them in reverse, so the fetcher goes
    // before the server it talks to.
    QtApplicationFirst app;
    QtHttpTestServer server;
    MovieFetcher fetcher;
};

TEST_F(MovieFetcherTest, LoadsTheWholeMovieWithGrowingProgressInEveryFraming) {
    const QByteArray movie = testMovie(40000);
    struct Case {
        BodyFraming framing;
        // The total that progress reports should carry: the body size when Content-Length
        // announces it, or -1 for the two framings that do not tell the length in advance.
        qint64 expectedTotal;
    };
    for (Case c : {Case{BodyFraming::ContentLength, movie.size()}, Case{BodyFraming::Chunked, -1},
                   Case{BodyFraming::CloseDelimited, -1}}) {
        SCOPED_TRACE(static_cast<int>(c.framing));
        server.serve("/movie.swf",
                     HttpRoute().withBody(movie).framedBy(c.framing).inPieces(4096, 5ms));
        // A new recorder for each framing, so that endings, progress and deliveries are counted
        // for this fetch alone. It is attached before start() so that no signal is missed.
        FetchRecorder record(fetcher);
        fetcher.start(server.url("/movie.swf"));
        ASSERT_TRUE(record.waitForEnd());
        // Also guards the next line: the fetch has ended, so without a failure there must be a
        // finished value to dereference.
        ASSERT_FALSE(record.failure) << record.failure->toStdString();
        EXPECT_EQ(*record.finished, movie);
        EXPECT_EQ(record.endings, 1);
        EXPECT_FALSE(fetcher.isRunning());

        // Gives the comparison loop something to compare. About 40000 bytes in pieces of 4096
        // makes ten pieces, and three reports leave room for pieces that arrive together.
        ASSERT_GE(record.progress.size(), 3u);
        for (std::size_t i = 1; i < record.progress.size(); ++i)
            EXPECT_GE(record.progress[i].first, record.progress[i - 1].first);
        EXPECT_EQ(record.progress.back().first, movie.size());
        for (const auto& [received, total] : record.progress) EXPECT_EQ(total, c.expectedTotal);
        EXPECT_TRUE(record.deliveriesExtend);
        // Deliveries are recorded as running totals, not as piece sizes, so the last one equals
        // the whole movie.
        EXPECT_EQ(record.deliveries.back(), movie.size());
    }
}

TEST_F(MovieFetcherTest, LoadsALargeMovieUnderTheDefaultLimits) {
    // Undoes the fixture's 1 MiB cap, which would refuse this body of 12 << 20, or 12,582,912,
    // bytes.
    fetcher.setLimits(MovieFetchLimits{});
    const QByteArray movie = testMovie(12 << 20);
    server.serve("/large.swf", HttpRoute().withBody(movie).framedBy(BodyFraming::Chunked));
    FetchRecorder record(fetcher);
    fetcher.start(server.url("/large.swf"));
    ASSERT_TRUE(record.waitForEnd(20000));
    ASSERT_TRUE(record.finished) << record.failure->toStdString();
    EXPECT_EQ(record.finished->size(), movie.size());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both byte arrays on a mismatch,
    // twelve megabytes each.
    EXPECT_TRUE(*record.finished == movie);
    EXPECT_TRUE(record.deliveriesExtend);
}

TEST_F(MovieFetcherTest, SlowServerDeliversTheMovieHeaderEarlyAndTheWindowKeepsWorking) {
    const QByteArray movie = testMovie(6000);
    // 6000 bytes in pieces of 500 make twelve pieces, and at 40 ms apart they take a little under
    // half a second.
    server.serve("/slow.swf", HttpRoute().withBody(movie).inPieces(500, 40ms));
    int ticks = 0;
    // -1 means that no bytes have come yet. The slot below replaces it once, at the first
    // delivery, so later deliveries do not move the starting point.
    int ticksBeforeFirstBytes = -1;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++ticks; });
    heartbeat.start(10);
    QObject::connect(&fetcher, &MovieFetcher::dataAvailable, [&] {
        if (ticksBeforeFirstBytes < 0) ticksBeforeFirstBytes = ticks;
    });

    FetchRecorder record(fetcher);
    fetcher.start(server.url("/slow.swf"));
    ASSERT_TRUE(record.waitForEnd());
    ASSERT_TRUE(record.finished);
    EXPECT_EQ(*record.finished, movie);

    // The first piece comes long before the last, and a caller can already tell it is a movie.
    EXPECT_TRUE(record.deliveredWhileRunning);
    // Half of the twelve pieces is enough, since the network may join neighbouring pieces into one
    // read.
    EXPECT_GE(record.deliveries.size(), 6u);
    EXPECT_EQ(movieSignature(record.firstDelivery), MovieSignature::Movie);
    // About half a second of trickling: a 10 ms timer kept running all the way through.
    EXPECT_GE(ticks - ticksBeforeFirstBytes, 10);
}

TEST_F(MovieFetcherTest, BadStatusNamesTheCodeAndReason) {
    struct Case {
        int status;
        QByteArray reason;
    };
    // 304 lies in the 3xx range but does not send the client to another address, so it has to end
    // as a bad status like the others and not be treated as a redirect.
    for (const Case& c : {Case{404, "Not Found"}, Case{403, "Forbidden"},
                          Case{500, "Internal Server Error"}, Case{304, "Not Modified"}}) {
        server.serve("/status",
                     HttpRoute().withStatus(c.status, c.reason).withBody("<html>no</html>"));
        FetchRecorder record(fetcher);
        fetcher.start(server.url("/status"));
        ASSERT_TRUE(record.waitForEnd());
        ASSERT_TRUE(record.failure) << c.status;
        // The number and the server's own reason must stand together, as in "404 Not Found".
        EXPECT_TRUE(record.failure->contains(QString::number(c.status) + " " + c.reason))
            << record.failure->toStdString();
        EXPECT_TRUE(record.deliveries.empty()) << "an error page is not handed on as movie bytes";
    }
}

TEST_F(MovieFetcherTest, ConnectionCutHalfWayIsReportedWithWhatArrived) {
    const QByteArray movie = testMovie(20000);
    // Close-delimited framing is left out because there a closed connection is the normal end of
    // the body, so a cut could not be told from a complete movie.
    for (BodyFraming framing : {BodyFraming::ContentLength, BodyFraming::Chunked}) {
        SCOPED_TRACE(static_cast<int>(framing));
        server.serve(
            "/cut.swf",
            HttpRoute().withBody(movie).framedBy(framing).inPieces(2000).cuttingAfter(10000));
        FetchRecorder record(fetcher);
        fetcher.start(server.url("/cut.swf"));
        ASSERT_TRUE(record.waitForEnd());
        ASSERT_TRUE(record.failure);
        EXPECT_TRUE(record.failure->contains("cut")) << record.failure->toStdString();
        if (framing == BodyFraming::ContentLength) {
            // Only a declared length gives a total to name: 20000 / 1024 is 19.53, so the message
            // reads "of 19." and some decimals. A chunked body has no such total.
            EXPECT_TRUE(record.failure->contains("of 19.")) << record.failure->toStdString();
        }
        EXPECT_FALSE(record.finished);
    }
}

TEST_F(MovieFetcherTest, FollowsRedirectsUpToTheLimit) {
    const QByteArray movie = testMovie(1000);
    server.serve("/movie.swf", HttpRoute().withBody(movie));
    // Hop i leads to hop i+1; the last hop leads to the movie. Relative and absolute targets mix.
    auto chain = [&](const QByteArray& prefix, int hops) {
        // With the prefix "/ok" and 8 hops this registers /ok0 to /ok7: /ok0 leads to /ok1, and
        // /ok7 leads to /movie.swf. Odd hops get an absolute address, and hops 0, 3 and 6 answer
        // 302 while the rest answer 301.
        for (int i = 0; i < hops; ++i) {
            QByteArray next = i + 1 < hops ? prefix + QByteArray::number(i + 1) : "/movie.swf";
            if (i % 2) next = server.url(next).toEncoded();
            server.redirect(prefix + QByteArray::number(i), next, i % 3 ? 301 : 302);
        }
        return server.url(prefix + "0");
    };
    {
        FetchRecorder record(fetcher);
        // Eight redirects are exactly the limit and still succeed.
        fetcher.start(chain("/ok", 8));
        ASSERT_TRUE(record.waitForEnd());
        ASSERT_TRUE(record.finished) << record.failure->toStdString();
        EXPECT_EQ(*record.finished, movie);
        // After redirects the fetcher reports the address the movie came from, not the one passed
        // to start().
        EXPECT_EQ(fetcher.currentUrl(), server.url("/movie.swf"));
    }
    {
        FetchRecorder record(fetcher);
        // One hop more, /long0 to /long8, so the ninth redirect is the one refused.
        fetcher.start(chain("/long", 9));
        ASSERT_TRUE(record.waitForEnd());
        ASSERT_TRUE(record.failure);
        EXPECT_TRUE(record.failure->contains("more than 8")) << record.failure->toStdString();
        // The single request belongs to the chain of eight above. The refused chain must stop
        // before it asks for the movie.
        EXPECT_EQ(server.requestCount("/movie.swf"), 1);
    }
}

TEST_F(MovieFetcherTest, RedirectLoopsAndUnloadableTargetsAreRefused) {
    server.redirect("/self", "/self");
    // A loop of two steps: /ping leads to /pong, which leads back by an absolute address. It has
    // to be recognised although the two targets are written differently.
    server.redirect("/ping", "/pong", 307);
    server.redirect("/pong", server.url("/ping").toEncoded());
    server.redirect("/away", "ftp://127.0.0.1/movie.swf");
    struct Case {
        QByteArray path;
        QString expected;
    };
    for (const Case& c :
         {Case{"/self", "loop"}, Case{"/ping", "loop"}, Case{"/away", "ftp: scheme"}}) {
        FetchRecorder record(fetcher);
        fetcher.start(server.url(c.path));
        ASSERT_TRUE(record.waitForEnd()) << c.path.constData();
        ASSERT_TRUE(record.failure) << c.path.constData();
        EXPECT_TRUE(record.failure->contains(c.expected)) << record.failure->toStdString();
    }
    // One request each shows that the loop is noticed when /pong points back to /ping, before a
    // second request goes out, and not merely when the redirect limit is reached.
    EXPECT_EQ(server.requestCount("/ping"), 1);
    EXPECT_EQ(server.requestCount("/pong"), 1);
}

TEST_F(MovieFetcherTest, SizeCapRefusesDeclaredAndUndeclaredOversizeBodies) {
    const qint64 cap = 10000;
    setLimits(cap, 2s, 2s);
    // Pads or truncates to exactly 10000 bytes, whatever length testMovie() returns, because the
    // accepted case depends on hitting the cap to the byte. The body below is one byte longer.
    const QByteArray atCap = testMovie(static_cast<int>(cap)).leftJustified(cap, 'x', true);
    const QByteArray over = atCap + "y";
    struct Case {
        const char* name;
        HttpRoute route;
        bool accepted;
    };
    // The cases cover both ways of noticing an oversize body: from the declared length, or by
    // counting when none is declared. The far-over case declares 1 << 40 bytes but stalls after
    // 100, so a fetcher that waited for the body would report a stall instead of the size limit.
    // The close-delimited one sends 20002 bytes in pieces of 3000, so the cap falls inside the
    // fourth piece.
    const Case cases[] = {
        {"exactly the cap", HttpRoute().withBody(atCap).inPieces(1000), true},
        {"declared over", HttpRoute().withBody(over).inPieces(1000), false},
        {"declared far over, body short",
         HttpRoute().withBody(atCap.left(100)).declaring(qint64{1} << 40).stallingAfter(100),
         false},
        {"chunked over", HttpRoute().withBody(over).framedBy(BodyFraming::Chunked).inPieces(1000),
         false},
        {"close-delimited over",
         HttpRoute().withBody(over + over).framedBy(BodyFraming::CloseDelimited).inPieces(3000),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.serve("/big.swf", c.route);
        FetchRecorder record(fetcher);
        fetcher.start(server.url("/big.swf"));
        ASSERT_TRUE(record.waitForEnd());
        EXPECT_EQ(record.finished.has_value(), c.accepted);
        if (!c.accepted) {
            ASSERT_TRUE(record.failure);
            // 10000 / 1024 is 9.77, shown rounded as 9.8 KB.
            EXPECT_TRUE(record.failure->contains("limit of 9.8 KB"))
                << record.failure->toStdString();
        }
        // Holds for refused bodies too: the piece that crosses the cap must not show up as
        // progress beyond it.
        for (const auto& [received, total] : record.progress) EXPECT_LE(received, cap);
        // A route that declares its own length is refused on the headers, so not even its first
        // 100 bytes may be handed on.
        if (c.route.declaredLength) {
            EXPECT_TRUE(record.deliveries.empty());
        }
    }
}

TEST_F(MovieFetcherTest, SilentAndStalledServersTimeOut) {
    // The two limits differ so that the seconds in the message tell which one ran out: 0.3 for no
    // answer, 0.4 for a body that stopped.
    setLimits(1 << 20, 300ms, 400ms);
    server.serve("/silent", HttpRoute().withBody(testMovie(1000)).silent());
    server.serve("/stall", HttpRoute().withBody(testMovie(5000)).inPieces(500).stallingAfter(1500));
    struct Case {
        QByteArray path;
        QString expected;
        qint64 delivered;
    };
    // The stalled route sends three pieces of 500 and then goes quiet, so 1500 bytes are delivered
    // before the failure. The silent one delivers none.
    for (const Case& c : {Case{"/silent", "did not answer within 0.3 seconds", 0},
                          Case{"/stall", "nothing arrived for 0.4 seconds", 1500}}) {
        FetchRecorder record(fetcher);
        QElapsedTimer clock;
        clock.start();
        fetcher.start(server.url(c.path));
        ASSERT_TRUE(record.waitForEnd(5000)) << c.path.constData();
        ASSERT_TRUE(record.failure);
        EXPECT_TRUE(record.failure->contains(c.expected)) << record.failure->toStdString();
        // Calling back() on an empty list is undefined, so no deliveries are counted as 0.
        EXPECT_EQ(record.deliveries.empty() ? 0 : record.deliveries.back(), c.delivered);
    }
}

TEST_F(MovieFetcherTest, UnreachableServersAreNamed) {
    // A name longer than DNS allows fails inside the resolver, before any query leaves the machine.
    const QString label(60, QLatin1Char('q'));
    // Five labels of 60 characters and four dots make 304 characters, above the 253 that DNS
    // permits, while each label stays within its own limit of 63.
    const QString unknownHost = QStringList(5, label).join(QLatin1Char('.'));
    struct Case {
        QUrl url;
        QString expected;
    };
    const quint16 closed = QtHttpTestServer::closedPort();
    for (const Case& c :
         {Case{QUrl(QStringLiteral("http://127.0.0.1:%1/m.swf").arg(closed)), "refused"},
          Case{QUrl(QStringLiteral("http://%1/m.swf").arg(unknownHost)), "could not be found"}}) {
        // Makes sure that the failure comes from the connection or the name lookup. An invalid
        // QUrl would be turned down earlier, for another reason.
        ASSERT_TRUE(c.url.isValid());
        FetchRecorder record(fetcher);
        fetcher.start(c.url);
        ASSERT_TRUE(record.waitForEnd());
        ASSERT_TRUE(record.failure);
        EXPECT_TRUE(record.failure->contains(c.expected)) << record.failure->toStdString();
    }
}

TEST_F(MovieFetcherTest, FailedTlsHandshakeIsReportedAsSuch) {
    // A plain HTTP answer where the TLS handshake should be.
    server.greetWith("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    FetchRecorder record(fetcher);
    // Asks for https on the same port that answers in plain text, so the client reads the greeting
    // where it expects TLS data.
    fetcher.start(server.url("/m.swf", "https"));
    ASSERT_TRUE(record.waitForEnd());
    ASSERT_TRUE(record.failure);
    // Stops at the colon because the port number after it can differ from run to run.
    EXPECT_TRUE(record.failure->startsWith("The secure connection to 127.0.0.1:"))
        << record.failure->toStdString();
}

TEST_F(MovieFetcherTest, OtherSchemesAreRefusedWithAReason) {
    struct Case {
        const char* text;
        const char* reason;  // nullptr: accepted
    };
    // The file: and javascript: addresses have no host either, yet the scheme is what must be
    // named, so it is judged before the host. Port 1 is accepted because only the form of the
    // address is checked here, and no connection is made.
    for (const Case& c :
         {Case{"ftp://127.0.0.1/m.swf", "ftp: scheme"}, Case{"file:///tmp/m.swf", "file: scheme"},
          Case{"javascript:alert(1)", "javascript: scheme"}, Case{"http:///m.swf", "no host"},
          Case{"http://127.0.0.1:1/m.swf", nullptr}, Case{"HTTPS://Example.TEST/m.swf", nullptr}}) {
        auto problem = MovieFetcher::webAddressProblem(QUrl(QString::fromLatin1(c.text)));
        if (!c.reason) {
            // The dereference is reached only when the expectation fails, that is, when a problem
            // is present. GoogleTest does not evaluate the streamed message otherwise.
            EXPECT_FALSE(problem) << c.text << ": " << problem->toStdString();
            continue;
        }
        ASSERT_TRUE(problem) << c.text;
        EXPECT_TRUE(problem->contains(QLatin1String(c.reason))) << problem->toStdString();
    }

    // start() reports the refusal later, from the event loop, the way every failure arrives.
    FetchRecorder record(fetcher);
    fetcher.start(QUrl("gopher://127.0.0.1/m.swf"));
    EXPECT_FALSE(record.ended());
    ASSERT_TRUE(record.waitForEnd());
    ASSERT_TRUE(record.failure);
    EXPECT_TRUE(record.failure->contains("only http and https"));
}

TEST(MovieFetcherAddress, InvalidAddressesAreNamedWithTheirFault) {
    struct Case {
        const char* text;
        const char* problem;  // nullptr: accepted
    };
    // This overload takes the text as typed, so the message can quote it even where QUrl rejects
    // it. Ports 99999 and 65536 lie above 65535, and "8o" ends in a letter. Blanks around an
    // address are accepted, and an ftp address with a valid port falls through to the scheme
    // check.
    for (const Case& c : {
             Case{"http://127.0.0.1:99999/m.swf",
                  "The address \"http://127.0.0.1:99999/m.swf\" has an invalid port."},
             Case{"http://user@a.test:8o/m.swf",
                  "The address \"http://user@a.test:8o/m.swf\" has an invalid port."},
             Case{"https://[::1]:65536/",
                  "The address \"https://[::1]:65536/\" has an invalid port."},
             Case{"http://a b.test/m.swf",
                  "The address \"http://a b.test/m.swf\" has an invalid host name."},
             Case{"  http://a.test:8080/m.swf ", nullptr},
             Case{"http://[::1]:80/m.swf", nullptr},
             Case{"ftp://a.test:21/m.swf",
                  "The address \"ftp://a.test:21/m.swf\" uses the ftp: scheme; only http and "
                  "https addresses can be loaded."},
         }) {
        const auto problem = MovieFetcher::webAddressProblem(QString::fromLatin1(c.text));
        if (!c.problem) {
            EXPECT_FALSE(problem) << c.text << ": " << problem->toStdString();
            continue;
        }
        ASSERT_TRUE(problem) << c.text;
        EXPECT_EQ(problem->toStdString(), c.problem);
    }
    // A very long address is shortened, not shown whole.
    const QString longOne = "http://a.test:x/" + QString(5000, 'p');
    const auto problem = MovieFetcher::webAddressProblem(longOne);
    ASSERT_TRUE(problem);
    // The input is over 5000 characters long, so staying below 300 is possible only if the address
    // is cut.
    EXPECT_LT(problem->size(), 300);
    // U+2026 is the ellipsis. The cut falls at the end of the address, inside the quotation marks,
    // and the reason after it stays whole.
    EXPECT_TRUE(problem->endsWith(QString(QChar(0x2026)) + "\" has an invalid port."));
}

TEST(MovieFetcherAddress, TellsWebAddressesFromLocalPaths) {
    struct Case {
        const char* text;
        bool web;
    };
    // A drive letter such as "c:" looks like a URL scheme but has to count as a local path, and so
    // does a file: address. ftp counts as web here although webAddressProblem() refuses it, so
    // true does not mean that the address can be loaded.
    for (const Case& c : {Case{"http://a.test/b.swf", true}, Case{"HTTPS://A.TEST", true},
                          Case{"  ftp://x/y.swf", true}, Case{"C:\\movies\\a.swf", false},
                          Case{"c:/movies/a.swf", false}, Case{"/home/me/a.swf", false},
                          Case{"movies/a.swf", false}, Case{"file:///home/me/a.swf", false},
                          Case{"FILE:/a.swf", false}, Case{"", false}}) {
        EXPECT_EQ(MovieFetcher::isWebAddress(QString::fromLatin1(c.text)), c.web) << c.text;
    }
}

TEST(MovieFetcherAddress, RecognisesMovieSignatures) {
    struct Case {
        QByteArray head;
        MovieSignature expected;
    };
    // Three bytes decide, and case matters: "CWS" is enough, "fws" is not a movie, and "FW" is
    // still undecided. TooShort lets a caller wait for more bytes instead of rejecting early.
    for (const Case& c :
         {Case{"FWS\x08", MovieSignature::Movie}, Case{"CWS", MovieSignature::Movie},
          Case{"ZWS\x0d", MovieSignature::Movie}, Case{"<!DOCTYPE html>", MovieSignature::NotMovie},
          Case{"FWX", MovieSignature::NotMovie}, Case{"fws", MovieSignature::NotMovie},
          Case{"FW", MovieSignature::TooShort}, Case{"", MovieSignature::TooShort}}) {
        EXPECT_EQ(movieSignature(c.head), c.expected) << c.head.constData();
    }
    EXPECT_EQ(movieSignature(testMovie(100)), MovieSignature::Movie);
}

TEST_F(MovieFetcherTest, DestroyingOrCancellingMidDownloadEndsQuietly) {
    server.serve("/slow.swf", HttpRoute().withBody(testMovie(8000)).inPieces(500, 20ms));

    // Destroyed from outside while bytes are arriving.
    auto doomed = std::make_unique<MovieFetcher>();
    FetchRecorder watched(*doomed);
    doomed->start(server.url("/slow.swf"));
    // Waits for the first bytes so that the fetcher is destroyed in mid-download: sixteen pieces
    // at 20 ms leave roughly 300 ms still to come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watched.deliveries.empty(); }, 5000));
    doomed.reset();

    // Destroyed by its own receiver, the way a closing window lets go of it.
    QPointer<MovieFetcher> selfDeleting = new MovieFetcher();
    // deleteLater() defers the deletion to the event loop, so the fetcher is not destroyed while
    // it is still emitting. Further deliveries before then may call it again without harm.
    QObject::connect(selfDeleting, &MovieFetcher::dataAvailable, selfDeleting,
                     &QObject::deleteLater);
    selfDeleting->start(server.url("/slow.swf"));
    // QPointer becomes null when its object is destroyed, so this waits for the deletion itself
    // and no delete is needed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return selfDeleting.isNull(); }, 5000));

    // Cancelled: nothing more is reported, and the fetcher is ready for the next address.
    FetchRecorder record(fetcher);
    fetcher.start(server.url("/slow.swf"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !record.deliveries.empty(); }, 5000));
    fetcher.cancel();
    const std::size_t seen = record.progress.size();
    // Long enough for about ten more pieces at 20 ms, which would raise the progress count if the
    // cancelled download were still reporting.
    QTest::qWait(200);
    EXPECT_EQ(record.progress.size(), seen);
    // Cancelling counts neither as finished nor as failed, so a caller must not wait for an ending
    // after cancel().
    EXPECT_FALSE(record.ended());
    EXPECT_FALSE(fetcher.isRunning());
    EXPECT_TRUE(fetcher.bytes().isEmpty());
}

TEST_F(MovieFetcherTest, StartingAgainReplacesTheRunningDownload) {
    const QByteArray second = testMovie(3000);
    server.serve("/first.swf", HttpRoute().withBody(testMovie(9000)).inPieces(300, 20ms));
    server.serve("/second.swf", HttpRoute().withBody(second));
    FetchRecorder record(fetcher);
    // Restart from inside a signal, as a control would when the user opens another address.
    bool restarted = false;
    QObject::connect(&fetcher, &MovieFetcher::dataAvailable, &fetcher, [&] {
        // The second download emits dataAvailable as well. Without this flag each delivery would
        // start the fetch over again.
        if (!restarted) {
            restarted = true;
            fetcher.start(server.url("/second.swf"));
        }
    });
    fetcher.start(server.url("/first.swf"));
    ASSERT_TRUE(record.waitForEnd());
    // Gives the replaced download time to report. A late ending from it would make the count below
    // 2.
    QTest::qWait(100);
    ASSERT_TRUE(record.finished);
    EXPECT_EQ(*record.finished, second);
    EXPECT_EQ(record.endings, 1);
}

}  // namespace
}  // namespace control::testing
