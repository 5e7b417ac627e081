// quelmar-render's scripted pointer input: a button pressed, released and hovered by
// --click, --press, --release and --move at given ticks, its states and the action of its
// release read back from the pictures; clips with handlers heard through --trace; bad input
// options are usage errors.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "as_compiler.h"
#include "render_tool_run.h"
#include "timeline_tags.h"

namespace {

using namespace swf::testing;

constexpr int kPx = 20;

// A 100x60 grey stage stopped on its first frame, with a 40x20 button at (20, 20): red up,
// green over, blue down. Its release goes to frame 2 and stops there, where a white marker
// sits at (80, 40).
Bytes buttonMovie() {
    MovieBuilder m;
    m.stage({0, 100 * kPx, 0, 60 * kPx}).background(128, 128, 128);
    std::vector<Tag> first = {rectShapeTag(1, 40 * kPx, 20 * kPx, Color{255, 0, 0}),
                              rectShapeTag(2, 40 * kPx, 20 * kPx, Color{0, 255, 0}),
                              rectShapeTag(3, 40 * kPx, 20 * kPx, Color{0, 0, 255}),
                              rectShapeTag(4, 10 * kPx, 10 * kPx, Color{255, 255, 255})};
    std::vector<ButtonRecord> records(3);
    for (std::uint8_t i = 0; i < 3; ++i) {
        records[i].states = static_cast<std::uint8_t>(i == 0 ? 1 | 8 : 1 << i);
        records[i].characterId = static_cast<std::uint16_t>(1 + i);
    }
    first.push_back(Tag{7, defineButton(10, records, {0x81, 2, 0, 1, 0, 0x07, 0x00})});
    first.push_back(placeTag(1, 10, 20 * kPx, 20 * kPx));
    first.push_back(actionTag({0x07}));
    addFrame(m, first);
    addFrame(m, {placeTag(2, 4, 80 * kPx, 40 * kPx)});
    return m.build();
}

class RenderInput : public ::testing::Test {
  protected:
    void SetUp() override {
        movie = dir.filePath("button.swf");
        QFile f(movie);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const Bytes bytes = buttonMovie();
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    // The frames drawn with these input options: the button's colour and whether the marker
    // shows, per tick.
    std::vector<std::pair<QRgb, bool>> play(const QStringList& input, int ticks) {
        QStringList args = {movie, "--frames", "1-" + QString::number(ticks), "-o",
                            dir.filePath("f-%d.png")};
        args += input;
        const ToolRun run = runRenderTool(args);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        std::vector<std::pair<QRgb, bool>> shown;
        for (int t = 1; t <= ticks; ++t) {
            const QImage image(dir.filePath(QString("f-%1.png").arg(t)));
            shown.emplace_back(image.pixel(25, 25) & 0xffffff,
                               image.pixel(85, 45) == qRgb(255, 255, 255));
        }
        return shown;
    }
    QTemporaryDir dir;
    QString movie;
};

constexpr QRgb kUp = 0xff0000, kOver = 0x00ff00, kDown = 0x0000ff;

TEST_F(RenderInput, PointerEventsReachTheButtonBeforeTheTicksTheyName) {
    using Shown = std::vector<std::pair<QRgb, bool>>;
    EXPECT_EQ(play({}, 2), (Shown{{kUp, false}, {kUp, false}}));
    EXPECT_EQ(play({"--move", "30,30@2"}, 3),
              (Shown{{kUp, false}, {kOver, false}, {kOver, false}}));
    EXPECT_EQ(play({"--press", "59.5,39.5@1"}, 2), (Shown{{kDown, false}, {kDown, false}}));
    // The release runs the button's action: frame 2, with its marker, from that tick on.
    EXPECT_EQ(play({"--click", "30,30@2"}, 3), (Shown{{kUp, false}, {kOver, true}, {kOver, true}}));
    // Pressed, dragged off and released outside: no action, and the button is up again.
    EXPECT_EQ(play({"--press", "30,30@1", "--move", "90,5@2", "--release", "90,5@3"}, 3),
              (Shown{{kDown, false}, {kOver, false}, {kUp, false}}));
    // Outside the button nothing happens.
    EXPECT_EQ(play({"--click", "61,30@1"}, 2), (Shown{{kUp, false}, {kUp, false}}));
}

// A 100x60 movie whose script makes a clip "b" at (20, 20), 40x20, tracing its button
// handlers, and a clip "d" at (70, 0), 20x20, dragged while pressed; each tick traces "tick".
Bytes scriptedMovie() {
    MovieBuilder m;
    m.stage({0, 100 * kPx, 0, 60 * kPx});
    addFrame(m, {actionTag(compileActions(R"(
        function box(name, depth, x, y, w, h) {
            var c = _root.createEmptyMovieClip(name, depth);
            c.beginFill(0xFF0000, 100);
            c.moveTo(0, 0);
            c.lineTo(w, 0);
            c.lineTo(w, h);
            c.lineTo(0, h);
            c.endFill();
            c._x = x;
            c._y = y;
            return c;
        }
        var b = box("b", 1, 20, 20, 40, 20);
        b.onRollOver = function() { trace("rollOver"); };
        b.onPress = function() { trace("press"); };
        b.onRelease = function() { trace("release"); };
        b.onReleaseOutside = function() { trace("releaseOutside"); };
        b.onDragOut = function() { trace("dragOut"); };
        var d = box("d", 2, 70, 0, 20, 20);
        d.onPress = function() { trace("drag"); this.startDrag(); };
        d.onRelease = function() { stopDrag(); trace("drop " + this._x + "," + this._y); };
        _root.onEnterFrame = function() { trace("tick"); };
    )"))});
    return m.build();
}

TEST_F(RenderInput, ScriptedClipsHearTheInputBeforeTheTicksItNames) {
    const QString scripted = dir.filePath("scripted.swf");
    QFile f(scripted);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const Bytes bytes = scriptedMovie();
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    f.close();
    struct Case {
        QStringList input;
        const char* traced;
    } cases[] = {
        {{"--click", "30,30@3"}, "tick\nrollOver\npress\nrelease\ntick\ntick\n"},
        {{"--press", "30,30@2", "--move", "90,50@3", "--release", "90,50@4"},
         "rollOver\npress\ntick\ndragOut\ntick\nreleaseOutside\ntick\n"},
        {{"--press", "75,5@2", "--move", "80,30@3", "--release", "80,30@4"},
         "drag\ntick\ntick\ndrop 75,25\ntick\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.join(' ').toStdString());
        const ToolRun run =
            runRenderTool(QStringList{scripted, "--frames", "1-4", "--trace"} + c.input);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), c.traced);
    }
}

TEST_F(RenderInput, BadInputOptionsAreUsageErrors) {
    for (const char* bad : {"30@2", "30,30", "30,30@0", "a,b@1", "30,30@x", ",@1", "1e9,0@1"}) {
        const ToolRun run = runRenderTool({movie, "--click", bad, "-o", dir.filePath("x.png")});
        EXPECT_EQ(run.exitCode, 2) << bad;
        EXPECT_TRUE(run.err.contains("--click")) << run.err.toStdString();
    }
    EXPECT_EQ(runRenderTool({"--thumbnail", "64", movie, dir.filePath("t.png"), "--move", "1,1@1"})
                  .exitCode,
              2);
}

}  // namespace
