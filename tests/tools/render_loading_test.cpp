// quelmar-render and a movie's own loads, links and saved data.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "avm1_assembler.h"
#include "render_tool_run.h"
#include "swf_writer.h"

namespace swf::testing {
namespace {

// A one-frame movie that loads data.txt beside it, counts its runs in a SharedObject, and asks
// for a link and a command.
Bytes loadingMovie() {
    MovieBuilder m;
    // The version matters to the expected text: from version 7 on, an undefined value joined to a
    // string reads "undefined", while older movies get an empty string.
    m.version(8).stage({0, 400, 0, 400});
    // Operands go on the stack before the operation that takes them, and call arguments go last to
    // first, then their count, the object and the method name. So "data.txt", 1, lv, "load" is
    // lv.load("data.txt"), and the text "flushed " waits below the flush call until add2 joins it
    // to the result. onLoad is set before load is called, so the handler is in place whenever the
    // answer comes.
    Bytes actions = assemble(R"(
        push "lv", 0, "LoadVars"
        newObject
        setVariable
        push "lv"
        getVariable
        push "onLoad"
        function (ok) {
          push "loaded "
          push "ok"
          getVariable
          add2
          push " "
          add2
          push "lv"
          getVariable
          push "title"
          getMember
          add2
          trace
        }
        setMember
        push "data.txt", 1, "lv"
        getVariable
        push "load"
        callMethod
        pop
        push "so", "save", 1, "SharedObject"
        getVariable
        push "getLocal"
        callMethod
        setVariable
        push "runs before: "
        push "so"
        getVariable
        push "data"
        getMember
        push "runs"
        getMember
        add2
        trace
        push "so"
        getVariable
        push "data"
        getMember
        push "runs", 1
        setMember
        push "flushed "
        push 0, "so"
        getVariable
        push "flush"
        callMethod
        add2
        trace
        getUrl "http://example.org/help", "_blank"
        getUrl "FSCommand:exec", "calc.exe"
        stop
    )");
    // The action list ends with a zero code, which is added by hand after the assembled actions.
    actions.push_back(0);
    m.tag(kDoAction, actions);
    m.showFrame();
    // The script's closing stop holds the movie on its first frame although a second follows, so
    // one run of the tool counts as one run of the script.
    m.showFrame();
    return m.build();
}

// The order of the runs counts: the first must find an empty store, the second reads what the
// first flushed to the same folder, and the third is given no folder at all.
TEST(RenderLoading, LoadsArriveOneTickLaterAndSavedDataStaysWhereAsked) {
    QTemporaryDir dir;
    const QString movie = dir.filePath("game.swf");
    {
        // The block closes both files at its end, so their contents are on disk before the tool
        // reads them.
        const Bytes bytes = loadingMovie();
        QFile f(movie);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        QFile data(dir.filePath("data.txt"));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        data.write("title=Space");
    }
    // Nothing creates this folder here; only its path is handed to the tool.
    const QString saves = dir.filePath("saves");
    const QStringList args = {movie, "--trace", "--frames", "1-2", "--shared-objects", saves};
    const ToolRun first = runRenderTool(args);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // The first two lines come from the frame script in tick 1, and the third from onLoad in tick
    // 2, with title already set from data.txt.
    EXPECT_EQ(first.out, "runs before: undefined\nflushed true\nloaded true Space\n");
    // The link and the command are reported on stderr, so the trace output compared above stays
    // free of them, and neither changes the exit code.
    EXPECT_TRUE(first.err.contains("getURL: http://example.org/help (target _blank) - not opened"))
        << first.err.toStdString();
    EXPECT_TRUE(first.err.contains("fscommand: exec calc.exe - refused"))
        << first.err.toStdString();
    // The next run finds what the first one saved; without the folder nothing is kept.
    EXPECT_EQ(runRenderTool(args).out, "runs before: 1\nflushed true\nloaded true Space\n");
    const ToolRun memory = runRenderTool({movie, "--trace", "--frames", "1-2"});
    // By now the folder holds runs = 1, so "undefined" shows that this run did not read it. The
    // flush still answers true.
    EXPECT_EQ(memory.out, "runs before: undefined\nflushed true\nloaded true Space\n");
    // Only one tick: the load has not ended yet.
    EXPECT_EQ(runRenderTool({movie, "--trace"}).out, "runs before: undefined\nflushed true\n");
}

// A clip that loads variables beside the movie hears of their arrival: its onClipEvent(data)
// handler, then its onData, each seeing the variables on the clip.
TEST(RenderLoading, VariablesLoadedIntoAClipRunItsDataHandlers) {
    QTemporaryDir dir;
    const QString movie = dir.filePath("vars.swf");
    MovieBuilder m;
    m.version(7).stage({0, 400, 0, 400});
    m.tag(kDefineSprite, defineSprite(1, 1, Bytes{0x40, 0x00}));  // one empty frame
    Place box;
    box.characterId = 1;
    box.name = "box";
    Bytes onData = assemble(R"(
        push "clip event: "
        push "this"
        getVariable
        push "title"
        getMember
        add2
        trace
    )");
    onData.push_back(0);
    // The mask selects the data event. The handler is part of the placement itself, so it exists
    // before the frame script sets onData and starts the load.
    box.clipActions.push_back({1u << 8, 0, onData});
    m.tag(kPlaceObject2, placeObject(box));
    // The handler is assigned first and loadVariables called after it. The pop drops the call's
    // unused result, which would otherwise stay on the stack.
    Bytes actions = assemble(R"(
        push "box"
        getVariable
        push "onData"
        function () {
          push "onData: "
          push "this"
          getVariable
          push "title"
          getMember
          add2
          trace
        }
        setMember
        push "vars.txt", 1, "box"
        getVariable
        push "loadVariables"
        callMethod
        pop
        stop
    )");
    actions.push_back(0);
    m.tag(kDoAction, actions);
    m.showFrame();
    {
        const Bytes bytes = m.build();
        QFile f(movie);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        QFile data(dir.filePath("vars.txt"));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        data.write("title=Space&score=3");
    }
    const ToolRun run = runRenderTool({movie, "--trace", "--frames", "1-3"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The whole output is compared over three ticks, so a handler that ran twice, or the two in
    // the other order, would fail here.
    EXPECT_EQ(run.out, "clip event: Space\nonData: Space\n");
}

// Movies loaded into a level and a clip arrive one tick after the call, every run alike; the
// loaded movie's own first-frame script runs as its own, and a picture becomes a clip's content.
TEST(RenderLoading, MoviesLoadedIntoLevelsAndClipsArriveOneTickLater) {
    QTemporaryDir dir;
    // The lambda returns nothing because ASSERT_TRUE leaves its function with a plain return. It
    // leaves only the lambda, not the test.
    auto writeMovie = [&](const QString& name, const std::string& source) {
        MovieBuilder m;
        m.version(8).stage({0, 400, 0, 400});
        Bytes actions = assemble(source);
        actions.push_back(0);
        m.tag(kDoAction, actions);
        m.showFrame();
        const Bytes bytes = m.build();
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    };
    // One file serves both loads; its _target tells which place the running copy was loaded into.
    writeMovie("level.swf", R"(
        push "level: "
        push "this"
        getVariable
        push "_target"
        getMember
        add2
        trace
        stop
    )");
    // The clip "box" has to exist before it can be a load target. getUrl2 is given 0 where the
    // target is a level and 64 where it is a clip's path. "tick" is traced after the load calls,
    // to show that they do not run the loaded script on the spot.
    writeMovie("main.swf", R"(
        push 1, "box", 2, "this"
        getVariable
        push "createEmptyMovieClip"
        callMethod
        pop
        push "level.swf", "_level1"
        getUrl2 0
        push "level.swf", "box"
        getUrl2 64
        push "../outside.swf", "_level2"
        getUrl2 0
        push "tick"
        trace
    )");
    const ToolRun run = runRenderTool({dir.filePath("main.swf"), "--trace", "--frames", "1-3"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // "tick" comes first although it is traced last in main.swf, and the loaded scripts follow in
    // the order of their calls. The load from above the movie's folder adds no line and does not
    // fail the run.
    EXPECT_EQ(run.out, "tick\nlevel: _level1\nlevel: /box\n");
    EXPECT_EQ(runRenderTool({dir.filePath("main.swf"), "--trace", "--frames", "1-3"}).out, run.out);
}

}  // namespace
}  // namespace swf::testing
