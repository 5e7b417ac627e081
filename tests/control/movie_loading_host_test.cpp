/*
 * Drives the script classes XML, LoadVars and SharedObject through MovieLoadingHost with a real
 * loader behind them. A script call starts a load, the Qt event loop moves the data, and pump()
 * hands the outcome back to the script, whose handlers leave their calls in a record that the
 * tests read. Sending to a browser window goes through a scripted user instead, and shared objects
 * go to a store that the test passes in and that must outlive the movie using it.
 */
#include "control/movie_loading_host.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "../loading/script_rig.h"
#include "qt_http_test_server.h"
#include "qt_test_application.h"
#include "scripted_interaction.h"

namespace control::testing {
namespace {

using host::testing::HttpRoute;
using host::testing::QtHttpTestServer;
using swf::loading::testing::ScriptRig;
using swf::script::Value;
using namespace std::chrono_literals;

// A movie's script machine with the loading classes served by the real loader.
struct LoadingMovie {
    // Each member is built from those before it: the loader from the address, the host from the
    // loader and requests, the rig from the host. Initialisation follows the declaration order
    // below, so reordering the fields would hand out references to objects not yet built.
    explicit LoadingMovie(const QString& movie, swf::loading::SharedObjectStore* store = nullptr)
        : address(std::get<MovieAddress>(movieAddress(movie))),
          loader(address, MovieFetchLimits{}),
          loadingHost(loader, store, requests),
          rig(loadingHost) {}

    // Runs frames (pumps) until the recorder saw `count` calls or time is up.
    bool pumpUntil(std::size_t count) {
        QElapsedTimer clock;
        clock.start();
        // The count is the total since the record was last cleared, not the number of new calls.
        // Both steps are needed in each round: qWait() lets the network make progress and pump()
        // delivers what has arrived.
        while (ScriptRig::calls().size() < count && clock.elapsed() < 10000) {
            loadingHost.pump(rig.loading);
            QTest::qWait(5);
        }
        return ScriptRig::calls().size() >= count;
    }

    MovieAddress address;
    MovieLoader loader;
    DesktopMovieRequests requests;
    MovieLoadingHost loadingHost;
    ScriptRig rig;
};

TEST(MovieLoadingHost, XmlAndLoadVarsLoadOverHttp) {
    host::testing::ensureQtApplication();
    QtHttpTestServer site;
    site.serve("/games/menu.xml", HttpRoute().withBody("<menu><item/><item/></menu>"));
    site.serve("/games/score.php", HttpRoute().withBody("rank=7"));
    QtHttpTestServer other;
    other.serve("/data.xml", HttpRoute().withBody("<secret/>"));
    LoadingMovie movie(site.url("/games/game.swf").toString());
    ScriptRig& rig = movie.rig;
    // The record is static and so outlives any one rig; clearing it makes the totals 1, 2 and 3
    // awaited below exact.
    ScriptRig::calls().clear();

    const Value xml = rig.make("XML");
    rig.record(xml, "onLoad");
    rig.call(xml, "load", {rig.str("menu.xml")});
    ASSERT_TRUE(movie.pumpUntil(1));
    EXPECT_EQ(ScriptRig::calls().back(), "true");
    EXPECT_EQ(rig.get(xml, "firstChild.childNodes.length").asNumber(), 2);

    const Value vars = rig.make("LoadVars");
    rig.set(vars, "score", rig.str("10"));
    const Value reply = rig.make("LoadVars");
    rig.record(reply, "onLoad");
    // The variables of `vars` go out and the answer lands in `reply`, whose onLoad is the one
    // recorded. No method is given, so the request is a POST with score=10 as its body.
    rig.call(vars, "sendAndLoad", {rig.str("score.php"), reply});
    ASSERT_TRUE(movie.pumpUntil(2));
    EXPECT_EQ(rig.text(rig.get(reply, "rank")), "7");
    EXPECT_EQ(site.requests().back().method, "POST");
    EXPECT_EQ(site.requests().back().body, "score=10");

    // Another host with no policy: the movie hears a failure, the program nothing.
    const Value denied = rig.make("XML");
    rig.record(denied, "onLoad");
    rig.call(denied, "load", {rig.str(other.url("/data.xml").toString().toStdString())});
    ASSERT_TRUE(movie.pumpUntil(3));
    EXPECT_EQ(ScriptRig::calls().back(), "false");
    EXPECT_TRUE(rig.get(denied, "firstChild").isNull());
}

TEST(MovieLoadingHost, SendAsksTheUserWithTheWholeAddress) {
    host::testing::ensureQtApplication();
    host::testing::ScriptedInteraction person;
    QTemporaryDir dir;
    QFile(dir.filePath("game.swf")).open(QIODevice::WriteOnly);
    LoadingMovie movie(dir.filePath("game.swf"));
    ScriptRig& rig = movie.rig;
    const Value vars = rig.make("LoadVars");
    rig.set(vars, "q", rig.str("high scores"));
    // The answers are used in order: the first send is refused and the second allowed, which gives
    // two questions but one opened address.
    person.questionAnswers = {false, true};
    rig.call(vars, "send",
             {rig.str("http://example.org/search"), rig.str("_blank"), rig.str("GET")});
    rig.call(vars, "send",
             {rig.str("http://example.org/search"), rig.str("_blank"), rig.str("GET")});
    rig.call(vars, "send", {rig.str("javascript:alert(1)"), rig.str("_blank")});  // never asked
    ASSERT_EQ(person.questions.size(), 2u);
    EXPECT_TRUE(person.questions[0].text.contains("http://example.org/search?q=high%20scores"));
    ASSERT_EQ(person.openedAddresses.size(), 1u);
    // FullyEncoded keeps the space as %20; the default form of toString() would show it decoded.
    EXPECT_EQ(person.openedAddresses[0].toString(QUrl::FullyEncoded),
              "http://example.org/search?q=high%20scores");
}

TEST(MovieLoadingHost, LocalMoviesKeepTheirDataBesideTheirFolder) {
    host::testing::ensureQtApplication();
    QTemporaryDir movies, data;
    QFile(movies.filePath("game.swf")).open(QIODevice::WriteOnly);
    auto store = makeSharedObjectStore(std::filesystem::path(data.path().toStdString()), false);
    {
        // The inner scope destroys the first movie before the second is made, so the 99 read back
        // below can only have come through the store.
        LoadingMovie movie(movies.filePath("game.swf"), store.get());
        ScriptRig& rig = movie.rig;
        const Value so = rig.call(rig.global("SharedObject"), "getLocal", {rig.str("best")});
        rig.set(rig.get(so, "data"), "score", Value::number(99));
        EXPECT_TRUE(rig.call(so, "flush").asBoolean());
    }
    LoadingMovie again(movies.filePath("game.swf"), store.get());
    const Value so =
        again.rig.call(again.rig.global("SharedObject"), "getLocal", {again.rig.str("best")});
    EXPECT_EQ(again.rig.get(so, "data.score").asNumber(), 99);
    // In memory unless a folder is given and the run is not a player's.
    EXPECT_TRUE(dynamic_cast<swf::loading::MemorySharedObjectStore*>(
        makeSharedObjectStore(std::nullopt, false).get()));
}

}  // namespace
}  // namespace control::testing
