// A movie's loadMovie, loadMovieNum, unloadMovie and MovieClipLoader through MovieLoading,
// with a real script machine and player: files in temporary folders, and a real HTTP server
// on 127.0.0.1.

#include "control/movie_loading.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <sstream>

#include "avm1_assembler.h"
#include "loading_stage.h"
#include "qt_http_test_server.h"
#include "qt_test_application.h"
#include "swf/player/movie_clip.h"
#include "swf/player/player.h"
#include "swf/script/script_engine.h"
#include "timeline_tags.h"

namespace control::testing {
namespace {

using host::testing::HttpRoute;
using host::testing::QtHttpTestServer;
using swf::testing::addFrame;
using swf::testing::assemble;
using swf::testing::Bytes;
using swf::testing::MovieBuilder;
using swf::testing::rectShapeTag;
using swf::testing::Tag;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The assembled actions carry no end marker, so the zero action that ends an action list is added
// here.
Tag script(const std::string& source) {
    Bytes actions = assemble(source);
    actions.push_back(0);
    return {swf::testing::kDoAction, actions};
}

// A movie whose first frame runs `source` and stops.
Bytes movieRunning(const std::string& source) {
    // The line break keeps `stop` off the last line of `source`. Stopping keeps the movie from
    // running its frame script, and so its loads, again.
    MovieBuilder m;
    addFrame(m, {script(source + "\nstop")});
    return m.build();
}

// A movie to load: a 300 x 100 twip shape (id 1, which the host movies use for nothing) and a
// first frame that traces "<name> in <its target>"; `frames` frames in all.
Bytes guestMovie(const std::string& name, int frames = 1) {
    MovieBuilder m;
    // The script pushes the name, reads this._target and joins the two with add2, giving for
    // example "child in /box" or "level in _level2". The later frames only define shapes, with ids
    // from 11 up, and place nothing, so they add bytes and frames without changing the 300-twip
    // width.
    addFrame(m, {rectShapeTag(1, 300, 100), swf::testing::placeTag(1, 1),
                 script("push \"" + name +
                        " in \"\npush \"this\"\ngetVariable\npush \"_target\"\n"
                        "getMember\nadd2\ntrace")});
    for (int i = 1; i < frames; ++i) addFrame(m, {rectShapeTag(std::uint16_t(10 + i), 40, 40)});
    return m.build();
}

QByteArray bytesOf(const Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    fs::create_directories(fs::path(path.toStdString()).parent_path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The tests look only at the size of the picture, so a plain fill is enough.
QByteArray pngBytes(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// One movie playing with its loads served, as the movie window plays it.
struct Stage : LoadingStage {
    using LoadingStage::LoadingStage;
    // Waits for the loads running, then one frame.
    void settle() {
        // The order matters: the loads must end before pump() can pass their outcome on, and the
        // frame that follows lets the player act on it.
        loading->waitForLoads(5s);
        loading->pump();
        player->advance();
    }
};

// createEmptyMovieClip(name, depth) on the timeline.
std::string emptyClip(const std::string& name, int depth) {
    // callMethod takes its arguments from the top of the stack, so they are pushed last one first:
    // depth, name, the count 2, then the object and the method name. emptyClip("box", 1) thus
    // calls this.createEmptyMovieClip("box", 1), and the final pop drops its result.
    return "push " + std::to_string(depth) + ", \"" + name +
           "\", 2, \"this\"\ngetVariable\npush \"createEmptyMovieClip\"\ncallMethod\npop\n";
}

TEST(MovieLoads, LocalMoviesGoIntoClipsAndLevelsAndComeOutAgain) {
    QTemporaryDir dir;
    const QString site = dir.filePath("site");
    writeFile(site + "/child.swf", bytesOf(guestMovie("child")));
    writeFile(site + "/sub/level.swf", bytesOf(guestMovie("level")));
    writeFile(site + "/menu.png", pngBytes(16, 8));
    // The clips are created before the loads that name them as targets. Loads into clips use the
    // operand 64 here, the load into a level 0.
    const Bytes hostMovie = movieRunning(emptyClip("box", 1) + emptyClip("picture", 2) +
                                         "push \"child.swf\", \"box\"\ngetUrl2 64\n"
                                         "push \"sub/level.swf\", \"_level2\"\ngetUrl2 0\n"
                                         "push \"menu.png\", \"picture\"\ngetUrl2 64\n");
    writeFile(site + "/host.swf", bytesOf(hostMovie));
    Stage stage(site + "/host.swf", hostMovie);

    ASSERT_TRUE(stage.playUntil([&] {
        return stage.traced("child in /box") && stage.traced("level in _level2") &&
               stage.clip("picture") && !stage.clip("picture")->children()->empty();
    })) << stage.host.lines.size();
    swf::DisplayObject* box = stage.clip("box");
    ASSERT_TRUE(box->clip()->holdsLoadedMovie());
    // The clip has one child and at(1) finds it, because at() takes a depth: guestMovie() places
    // its shape at depth 1.
    ASSERT_EQ(box->children()->size(), 1U);
    const auto* shape = box->children()->at(1)->as<swf::ShapeDefinition>();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->bounds.width(), 300);
    ASSERT_NE(stage.player->level(2), nullptr);

    // The picture is the clip's content, one pixel per 20 twips.
    const swf::DisplayObject* picture = stage.clip("picture")->children()->at(1);
    ASSERT_NE(picture, nullptr);
    const auto* bitmap = picture->as<swf::BitmapDefinition>();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width, 16);
    EXPECT_EQ(bitmap->height, 8);

    // unloadMovie("box") and unloadMovieNum(2), as the compiler writes them.
    stage.loading->getUrl("", "box", 0, true, false);
    stage.loading->getUrl("", "_level2", 0, false, false);
    stage.settle();
    // Unloading empties the clip but leaves the clip itself on the timeline, which is why `box`
    // can still be used here. A level goes away altogether.
    EXPECT_TRUE(box->children()->empty());
    EXPECT_FALSE(box->clip()->holdsLoadedMovie());
    EXPECT_EQ(stage.player->level(2), nullptr);
}

// The rule is about where an address ends up, not how it is written: ".." steps, links and
// absolute paths are accepted when they lead into the movie's folder and refused when they lead
// out. The same guest movie lies at the inside and outside places, so a refusal cannot be due to
// its content.
TEST(MovieLoads, ALocalMovieLoadsFromItsFolderAndBelowOnly) {
    QTemporaryDir dir;
    const QString site = dir.filePath("site");
    const Bytes guest = guestMovie("guest");
    writeFile(site + "/sub/inside.swf", bytesOf(guest));
    writeFile(dir.filePath("outside.swf"), bytesOf(guest));
    writeFile(dir.filePath("site-other/x.swf"), bytesOf(guest));
    fs::create_symlink(dir.filePath("outside.swf").toStdString(),
                       (site + "/link-out.swf").toStdString());
    fs::create_symlink((site + "/sub/inside.swf").toStdString(),
                       (site + "/link-in.swf").toStdString());
    const Bytes hostMovie = movieRunning("");
    writeFile(site + "/host.swf", bytesOf(hostMovie));
    host::testing::ensureQtApplication();
    QtHttpTestServer web;
    web.serve("/x.swf", HttpRoute().withBody(bytesOf(guest)));
    Stage stage(site + "/host.swf", hostMovie);

    const struct {
        QString address;
        bool loads;
    } cases[] = {
        {"sub/inside.swf", true},
        {"./sub/../sub/inside.swf", true},
        {"link-in.swf", true},             // a link that stays inside
        {site + "/sub/inside.swf", true},  // absolute, but inside
        {"../outside.swf", false},         // parent folder
        {"sub/../../outside.swf", false},
        {"../site-other/x.swf", false},        // a neighbour whose name starts the same
        {dir.filePath("outside.swf"), false},  // absolute path elsewhere
        {QUrl::fromLocalFile(dir.filePath("outside.swf")).toString(), false},
        {"link-out.swf", false},  // symbolic link leading out
        {"/dev/zero", false},     // device file
        {"/proc/self/environ", false},
        {web.url("/x.swf").toString(), false},  // no network for a local movie
    };
    // Each row loads into a level of its own, 10 to 22 for the thirteen rows, so a movie left by
    // an earlier row cannot pass for a later one. Settling twice gives a load a second round of
    // pumping and another frame before its level is judged.
    int level = 10;
    for (const auto& c : cases) {
        stage.loading->getUrl(c.address.toStdString(), "_level" + std::to_string(level), 0, false,
                              false);
        stage.settle();
        stage.settle();
        EXPECT_EQ(stage.player->level(level) != nullptr, c.loads) << c.address.toStdString();
        ++level;
    }
    EXPECT_TRUE(web.requests().empty());
}

// A MovieClipLoader whose listener traces what it hears: "start <target>", "complete
// <target>", "init <target> <_width>", "error <target> <code>"; progress sets `progressed`.
std::string clipLoaderScript() {
    // Builds the assembly for l.<event> = function (t, code) { body }. The same two parameters
    // serve all the handlers, whatever the event passes in the second one.
    auto handler = [](const std::string& event, const std::string& body) {
        return "push \"l\"\ngetVariable\npush \"" + event + "\"\nfunction (t, code) {\n" + body +
               "}\nsetMember\n";
    };
    // Joins t._target to the string already on the stack, so a handler has to push its prefix,
    // such as "start ", first.
    const std::string target = "push \"t\"\ngetVariable\npush \"_target\"\ngetMember\nadd2\n";
    // The listener gets its handlers and is added to `mcl` before the first loadClip call, so no
    // event can come too early for it. The loads then name their targets in three ways: "pic" by
    // path, "game" as a clip object, and 7 and 8 as level numbers. As arguments are pushed in
    // reverse, the target stands before the address.
    return "push \"mcl\", 0, \"MovieClipLoader\"\nnewObject\nsetVariable\n"
           "push \"l\", 0, \"Object\"\nnewObject\nsetVariable\n" +
           handler("onLoadStart", "push \"start \"\n" + target + "trace\n") +
           handler("onLoadProgress", "push \"progressed\", true\nsetVariable\n") +
           handler("onLoadComplete", "push \"complete \"\n" + target + "trace\n") +
           handler("onLoadInit", "push \"init \"\n" + target +
                                     "push \" \"\nadd2\npush \"t\"\ngetVariable\npush "
                                     "\"_width\"\ngetMember\nadd2\ntrace\n") +
           handler("onLoadError", "push \"error \"\npush \"code\"\ngetVariable\nadd2\ntrace\n") +
           "push \"l\"\ngetVariable\npush 1, \"mcl\"\ngetVariable\npush \"addListener\"\n"
           "callMethod\npop\n" +
           emptyClip("pic", 1) + emptyClip("game", 2) +
           "push \"pic\", \"pic.png\", 2, \"mcl\"\ngetVariable\npush \"loadClip\"\ncallMethod\n"
           "pop\n"
           "push \"game\"\ngetVariable\npush \"game.swf\", 2, \"mcl\"\ngetVariable\n"
           "push \"loadClip\"\ncallMethod\npop\n"
           "push 7, \"missing.swf\", 2, \"mcl\"\ngetVariable\npush \"loadClip\"\ncallMethod\n"
           "pop\n"
           "push 8, \"http://127.0.0.2:1/other.swf\", 2, \"mcl\"\ngetVariable\n"
           "push \"loadClip\"\ncallMethod\npop\n";
}

// Two loads succeed and two fail, one with a 404 and one on another host. They run side by side
// through a single MovieClipLoader.
TEST(MovieLoads, MovieClipLoaderTellsItsListenersHowEachLoadGoes) {
    host::testing::ensureQtApplication();
    QtHttpTestServer site;
    const Bytes hostMovie = movieRunning(clipLoaderScript());
    site.serve("/games/pic.png", HttpRoute().withBody(pngBytes(16, 8)));
    site.serve("/games/game.swf", HttpRoute().withBody(bytesOf(guestMovie("game", 3))));
    site.serve("/games/missing.swf", HttpRoute().withStatus(404, "Not Found"));
    Stage stage(site.url("/games/host.swf").toString(), hostMovie);

    // The widths are in pixels: the picture is 16 wide, and the guest's 300 twips / 20 give 15.
    // Error lines hold the code but no target, so the two failures are told apart from one by
    // counting lines that begin with "error".
    ASSERT_TRUE(stage.playUntil([&] {
        return stage.traced("init /pic 16") && stage.traced("init /game 15") &&
               stage.traced("error URLNotFound") &&
               std::count_if(stage.host.lines.begin(), stage.host.lines.end(),
                             [](const std::string& l) { return l.starts_with("error"); }) == 2;
    })) << ::testing::PrintToString(stage.host.lines);
    // Each load in order: start, complete, init.
    for (const std::string target : {"/pic", "/game"}) {
        // Lines of different loads may interleave, so the order is compared for one target at a
        // time.
        std::vector<std::string> mine;
        for (const std::string& l : stage.host.lines)
            if (l == "start " + target || l == "complete " + target ||
                l.starts_with("init " + target))
                mine.push_back(l);
        EXPECT_EQ(mine, (std::vector<std::string>{
                            "start " + target, "complete " + target,
                            "init " + target + (target == "/pic" ? " 16" : " 15")}));
    }
    EXPECT_TRUE(stage.traced("game in /game")) << "the loaded movie's first frame ran";
    swf::script::Vm& vm = stage.host.engine->vm();
    EXPECT_TRUE(vm.toBoolean(vm.getMember(swf::script::Value::object(vm.level(0)), "progressed")));
    EXPECT_EQ(stage.player->level(7), nullptr);
    EXPECT_EQ(stage.player->level(8), nullptr) << "another host without a policy";
}

// The guest comes 40 bytes at a time, 150 ms apart, so its level exists and its first frame has
// run while later frames are still on the way. The checks on the unfinished state must directly
// follow the first wait, before more data is pumped in.
TEST(MovieLoads, AMovieArrivingSlowlyPlaysAsItComes) {
    host::testing::ensureQtApplication();
    QtHttpTestServer site;
    const Bytes guest = guestMovie("slow", 6);
    site.serve("/slow.swf", HttpRoute().withBody(bytesOf(guest)).inPieces(40, 150ms));
    const Bytes hostMovie = movieRunning("");
    Stage stage(site.url("/host.swf").toString(), hostMovie);
    stage.loading->getUrl("slow.swf", "_level1", 0, false, false);

    ASSERT_TRUE(stage.playUntil([&] { return stage.player->level(1) != nullptr; }));
    const swf::MovieClip* level = stage.player->level(1)->clip();
    EXPECT_TRUE(level->isLoading());
    EXPECT_LT(level->framesAvailable(), 6);
    EXPECT_LT(level->bytesLoaded(), level->bytesTotal());
    EXPECT_TRUE(stage.traced("slow in _level1")) << "its first frame ran before the rest came";
    // The level is looked up again each round and tested for null, not reached through the earlier
    // `level` pointer, since it may change while the movie plays.
    ASSERT_TRUE(stage.playUntil(
        [&] { return stage.player->level(1) && !stage.player->level(1)->clip()->isLoading(); }));
    EXPECT_EQ(stage.player->level(1)->clip()->framesAvailable(), 6);
    EXPECT_EQ(stage.player->level(1)->clip()->bytesLoaded(),
              static_cast<std::int64_t>(guest.size()));
}

// Three ways for a body to be no movie: it stops after 10 bytes, it opens with FWS but goes on as
// garbage, or it is plain text. Each has its own level, and none of those levels may exist at the
// end.
TEST(MovieLoads, StalledAndDamagedLoadsFailToTheMovieOnly) {
    host::testing::ensureQtApplication();
    QtHttpTestServer site;
    const Bytes guest = guestMovie("never", 3);
    site.serve("/stalls.swf", HttpRoute().withBody(bytesOf(guest)).stallingAfter(10));
    site.serve("/damaged.swf", HttpRoute().withBody("FWS\x08\xff\xff\xff\x7f garbage"));
    site.serve("/text.swf", HttpRoute().withBody("<html>not found</html>"));
    const Bytes hostMovie = movieRunning("");
    Stage stage(site.url("/host.swf").toString(), hostMovie);
    stage.loading->getUrl("stalls.swf", "_level1", 0, false, false);
    stage.loading->getUrl("damaged.swf", "_level2", 0, false, false);
    stage.loading->getUrl("text.swf", "_level3", 0, false, false);
    // No load running does not mean that its ending has reached the player, so settle() pumps once
    // more before the levels are checked.
    ASSERT_TRUE(stage.playUntil([&] { return stage.loading->loader()->running() == 0; }));
    stage.settle();
    for (int n : {1, 2, 3}) EXPECT_EQ(stage.player->level(n), nullptr) << n;
}

}  // namespace
}  // namespace control::testing

namespace control::testing {
namespace {

// Variables sent with a request come from the timeline that makes it. The clip "form" holds name
// and score and the main timeline holds who, so a mix-up would show in the addresses and bodies.
// Links end up as text in `said`, while the loads of variables and movies reach the server.
TEST(MovieLoads, GetAndPostSendTheVariablesOfTheTimelineThatAsks) {
    host::testing::ensureQtApplication();
    QtHttpTestServer web;
    web.serve("/vars.txt", HttpRoute().withBody("answer=yes"));
    web.serve("/child.swf", HttpRoute().withBody(bytesOf(guestMovie("child"))));
    // A clip "form" whose frame asks for a link, variables and a movie with its own two
    // variables; then the main timeline, with a variable of its own, calls getURL on itself.
    const Bytes formActions = assemble(R"(
        push "name", "Ann"
        setVariable
        push "score", 42
        setVariable
        push "http://example.org/page", "_blank"
        getUrl2 1
        push "vars.txt", "_level0"
        getUrl2 130
        push "child.swf", "_level3"
        getUrl2 1
        stop
    )");
    MovieBuilder m;
    // These actions bypass script(), so their closing zero is added here.
    Bytes formScript = formActions;
    formScript.push_back(0);
    swf::testing::Place form;
    form.depth = 1;
    form.characterId = 20;
    form.name = "form";
    addFrame(m, {swf::testing::spriteTag(20, {{{swf::testing::kDoAction, formScript}}}),
                 swf::testing::placeTag(form),
                 script("push \"who\", \"root\"\nsetVariable\n"
                        "push \"POST\", \"_blank\", \"http://example.org/form\", 3, \"this\"\n"
                        "getVariable\npush \"getURL\"\ncallMethod\npop\nstop")});
    const Bytes movie = m.build();
    web.serve("/movie.swf", HttpRoute().withBody(bytesOf(movie)));
    Stage stage(web.url("/movie.swf").toString(), movie);

    ASSERT_TRUE(stage.playUntil([&] {
        return web.requestCount("/vars.txt") == 1 && stage.traced("child in _level3");
    })) << stage.said.str();
    const std::string said = stage.said.str();
    // As for..in lists them: the latest first.
    EXPECT_NE(said.find("http://example.org/page?score=42&name=Ann "), std::string::npos) << said;
    EXPECT_NE(said.find("http://example.org/form?who=root"), std::string::npos) << said;
    // Had the clip's variables leaked into the main timeline's request, score would follow
    // who=root here.
    EXPECT_EQ(said.find("form?who=root&score"), std::string::npos) << said;
    // The checks in the loop run only for matching requests; these flags make the test fail if
    // either request never came.
    bool posted = false, got = false;
    for (const auto& r : web.requests()) {
        if (r.target == "/vars.txt") {
            posted = true;
            EXPECT_EQ(r.method, "POST");
            EXPECT_EQ(r.body, "score=42&name=Ann");
        }
        // The movie's target carries its variables as a query, so only its beginning is matched
        // here, whereas the POST keeps them in the body and /vars.txt matches whole.
        if (r.target.startsWith("/child.swf")) {
            got = true;
            EXPECT_EQ(r.method, "GET");
            EXPECT_EQ(r.target, "/child.swf?score=42&name=Ann");
        }
    }
    EXPECT_TRUE(posted);
    EXPECT_TRUE(got);
}

}  // namespace
}  // namespace control::testing
