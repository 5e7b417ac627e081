// quelmar-render run as a user runs it: on movie files written by the test-side writer, its
// PNGs read back and checked at known pixels.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "avm1_assembler.h"
#include "render_tool_run.h"
#include "swf_writer.h"

namespace {

using namespace swf::testing;

// Shape, stage and placement coordinates are in twips, 20 to a pixel.
constexpr int kPx = 20;

// The outline runs right, down, left and back up to its start at (0, 0), so it is closed, and it
// takes its fill from the single entry of the fill list, by the index 1. With sizePx 4 each edge
// is 80 twips long and the bounds are 0 to 80 both ways. Callers must put the result in a
// kDefineShape3 tag, to match the 3 given here.
Bytes squareShape(std::uint16_t id, int sizePx, Color c) {
    ShapeDesc s;
    s.fills = {Fill::solid(c)};
    s.moveStyle(0, 0, -1, 1, -1)
        .lineBy(sizePx * kPx, 0)
        .lineBy(0, sizePx * kPx)
        .lineBy(-sizePx * kPx, 0)
        .lineBy(0, -sizePx * kPx);
    return defineShape(id, {0, sizePx * kPx, 0, sizePx * kPx}, s, 3);
}

// A 40x20 stage on grey with a red 4x4 square that moves 5 pixels right each frame, starting
// at (2, 8), for six frames.
Bytes movingSquare() {
    MovieBuilder m;
    m.stage({0, 40 * kPx, 0, 20 * kPx}).background(128, 128, 128);
    m.tag(kDefineShape3, squareShape(1, 4, {255, 0, 0, 255}));
    for (int f = 0; f < 6; ++f) {
        Place p;
        p.depth = 1;
        // Only the first frame names the character. Later ones carry no character but set move,
        // which shifts the object already at depth 1 instead of placing another. In the fourth
        // frame f is 3, so the square's left edge is at 2 + 15 = 17 pixels.
        p.characterId = f == 0 ? 1 : -1;
        p.move = f > 0;
        p.hasMatrix = true;
        p.matrix.translateX = (2 + 5 * f) * kPx;
        p.matrix.translateY = 8 * kPx;
        m.tag(kPlaceObject2, placeObject(p));
        m.showFrame();
    }
    return m.build();
}

// Each test gets its own fixture object and so its own temporary folder, which is why tests can
// reuse names such as moving.swf and check which pictures a run left behind.
class RenderTool : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString file(const QString& name) const { return dir.filePath(name); }
    // The check is an EXPECT because ASSERT cannot be used in a function that returns a value. The
    // file is closed on return, so its bytes are there when the tool is started with the returned
    // path.
    QString write(const QString& name, const Bytes& bytes) const {
        QFile f(file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return file(name);
    }
    // Left edge of the red square on row `y`, or -1.
    static int squareLeft(const QImage& image, int y) {
        // Only pure red counts, so an edge pixel blended with the background is passed over; the
        // tests place the square on whole pixels. A picture that failed to load has width 0 and
        // gives -1, which fails the comparison instead of reading a pixel.
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(255, 0, 0)) return x;
        return -1;
    }
};

TEST_F(RenderTool, DefaultIsFrameOneAtTwentyTwipsAPixel) {
    const QString movie = write("moving.swf", movingSquare());
    const ToolRun run = runRenderTool({movie, "-o", file("one.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage image(file("one.png"));
    ASSERT_EQ(image.size(), QSize(40, 20));
    // Row 10 crosses the square, which covers rows 8 to 11.
    EXPECT_EQ(squareLeft(image, 10), 2);
    EXPECT_EQ(image.pixel(30, 2), qRgb(128, 128, 128));
    // Without -o the picture is named after the movie, in the working folder.
    ASSERT_EQ(runRenderTool({movie}, dir.path()).exitCode, 0);
    // The second argument of the run was this folder, as its working folder, so the default name
    // moving.png lands there. It must hold the same picture as the one written with -o.
    EXPECT_EQ(QImage(file("moving.png")), image);
}

TEST_F(RenderTool, FramesAreReachedByPlaying) {
    const QString movie = write("moving.swf", movingSquare());
    ASSERT_EQ(runRenderTool({movie, "--frame", "4", "-o", file("four.png")}).exitCode, 0);
    // Three steps of 5 from 2 give 17.
    EXPECT_EQ(squareLeft(QImage(file("four.png")), 10), 17);
    const ToolRun range = runRenderTool({movie, "--frames", "2-4", "-o", file("f-%02d.png")});
    ASSERT_EQ(range.exitCode, 0) << range.err.toStdString();
    // The %02d in the name pads the tick number to two digits. Tick 1 has to be played to reach
    // tick 2, but it is outside the range and so leaves no file, as checked below.
    EXPECT_EQ(squareLeft(QImage(file("f-02.png")), 10), 7);
    EXPECT_EQ(squareLeft(QImage(file("f-03.png")), 10), 12);
    EXPECT_EQ(squareLeft(QImage(file("f-04.png")), 10), 17);
    EXPECT_FALSE(QFile::exists(file("f-01.png")));
    EXPECT_FALSE(QFile::exists(file("f-05.png")));
    // Ticks go on past the last frame as the window does: this movie loops to its first.
    const ToolRun past = runRenderTool({movie, "--frame", "7", "-o", file("seven.png")});
    ASSERT_EQ(past.exitCode, 0) << past.err.toStdString();
    // The movie has six frames, so tick 7 is frame 1 again, with the square back at 2.
    EXPECT_EQ(squareLeft(QImage(file("seven.png")), 10), 2);
}

TEST_F(RenderTool, SizeFitsTheStageCentredOnTheBackground) {
    const QString movie = write("moving.swf", movingSquare());
    ASSERT_EQ(runRenderTool({movie, "--size", "80x80", "-o", file("fit.png")}).exitCode, 0);
    const QImage image(file("fit.png"));
    ASSERT_EQ(image.size(), QSize(80, 80));
    // The 40x20 stage doubles to 80x40 and sits between two 20-pixel bands of background.
    EXPECT_EQ(image.pixel(40, 5), qRgb(128, 128, 128));
    EXPECT_EQ(image.pixel(40, 75), qRgb(128, 128, 128));
    // Picture row 40 is 20 rows of band plus stage row 10 doubled, and the square's left edge at 2
    // doubles to 4.
    EXPECT_EQ(squareLeft(image, 20 + 20), 4);
    // The square's top at stage row 8 lands on picture row 20 + 16 = 36. Row 37 is just inside it
    // and row 35 just above.
    EXPECT_EQ(image.pixel(5, 20 + 16 + 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(5, 20 + 15), qRgb(128, 128, 128));
}

TEST_F(RenderTool, HugeStagesAreScaledDownToFit) {
    MovieBuilder m;
    m.stage({0, 20000 * kPx, 0, 1000 * kPx}).background(10, 20, 30);
    m.showFrame();
    const ToolRun run = runRenderTool({write("wide.swf", m.build()), "-o", file("wide.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage image(file("wide.png"));
    // The width is cut from 20000 to 16384, a factor of 0.8192, which makes the height of 1000
    // about 819.2. The tolerance of 1 leaves the rounding open.
    EXPECT_EQ(image.width(), 16384);
    EXPECT_NEAR(image.height(), 819, 1);
    EXPECT_EQ(image.pixel(100, 100), qRgb(10, 20, 30));
}

// The files are compared byte for byte and not as pictures, so anything in the PNG that varies
// from run to run would show, even where the pixels agree.
TEST_F(RenderTool, SameInputSameBytes) {
    const QString movie = write("moving.swf", movingSquare());
    ASSERT_EQ(runRenderTool({movie, "--quality", "medium", "-o", file("a.png")}).exitCode, 0);
    ASSERT_EQ(runRenderTool({movie, "--quality", "medium", "-o", file("b.png")}).exitCode, 0);
    QFile a(file("a.png")), b(file("b.png"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Kept in a variable because a second readAll on the same file would find nothing left.
    const QByteArray bytes = a.readAll();
    EXPECT_EQ(bytes, b.readAll());
    EXPECT_FALSE(bytes.contains("tIME"));  // no time stamp
    EXPECT_FALSE(bytes.contains("tEXt"));
}

TEST_F(RenderTool, BadFilesExitOneWithOneLine) {
    Bytes truncatedHeader = movingSquare();
    // Six bytes end inside the fixed eight-byte start of a SWF file, after the signature and
    // version but in the middle of the length.
    truncatedHeader.resize(6);
    const QString cases[] = {
        file("missing.swf"),
        write("empty.swf", {}),
        write("noise.swf", Bytes(200, 0x5A)),
        write("cut.swf", truncatedHeader),
        dir.path(),  // a folder, not a file
    };
    for (const QString& movie : cases) {
        const ToolRun run = runRenderTool({movie, "-o", file("out.png")});
        EXPECT_EQ(run.exitCode, 1) << movie.toStdString();
        // Exactly one line break means one line of message, with no usage text after it; that text
        // belongs to exit code 2.
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith("quelmar-render: ")) << run.err.toStdString();
    }
    // The cases all name the same output file, so one check at the end covers them.
    EXPECT_FALSE(QFile::exists(file("out.png")));
    // An output that cannot be written is reported the same way.
    const ToolRun unwritable =
        runRenderTool({write("m.swf", movingSquare()), "-o", dir.filePath("no/such/dir.png")});
    // The movie is good here; it is the output's folder that does not exist.
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_EQ(unwritable.err.count('\n'), 1);
}

TEST_F(RenderTool, BadOptionsAreUsageErrors) {
    const QString movie = write("moving.swf", movingSquare());
    // The cases cover malformed or out-of-range values, options that exclude each other, and
    // missing or surplus file names. 10000x10000 is refused although each side is below the 16384
    // that a wide stage may reach. A range needs a name with a number in it, so out.png fails for
    // two pictures, and so does a name with a %s.
    const QStringList cases[] = {
        {movie, "--size", "0x5"},
        {movie, "--size", "10000x10000"},
        {movie, "--size", "40"},
        {movie, "--frames", "5-2"},
        {movie, "--frame", "0"},
        {movie, "--quality", "ultra"},
        {movie, "--frames", "1-2", "-o", "out.png"},
        {movie, "--frames", "1-2", "-o", "out-%s-%d.png"},
        {movie, "--frame", "2", "--frames", "1-3"},
        {movie, "--bogus"},
        {},
        {movie, movie},
        {"--thumbnail", "0", movie, "t.png"},
        {"--thumbnail", "128", movie},
        {"--thumbnail", "128", movie, "t.png", "--size", "3x3"},
    };
    for (const QStringList& args : cases) {
        // The runs take place in the temporary folder so that a picture drawn in spite of the
        // error, under a relative or default name, would be found by the check after the loop.
        const ToolRun run = runRenderTool(args, dir.path());
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        // The line break before "usage" requires a message ahead of it, unlike --help, whose
        // output starts with the usage text.
        EXPECT_TRUE(run.err.contains("\nusage: quelmar-render")) << run.err.toStdString();
        EXPECT_EQ(run.out, "") << args.join(' ').toStdString();
    }
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.png"}).isEmpty());
}

TEST_F(RenderTool, HelpAndVersionGoToStandardOutput) {
    // The second set shows that --help wins over the rest: movie.swf does not exist, yet the run
    // succeeds.
    const QStringList helps[] = {{"--help"}, {"--help", "movie.swf", "--frame", "3"}};
    for (const QStringList& args : helps) {
        const ToolRun help = runRenderTool(args, dir.path());
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.out.startsWith("usage: quelmar-render")) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains("--thumbnail SIZE"));
        EXPECT_EQ(help.err, "");
    }
    const ToolRun version = runRenderTool({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(
        QRegularExpression("^quelmar-render \\d+\\.\\d+\\.\\d+\n$").match(version.out).hasMatch())
        << version.out.toStdString();
    EXPECT_EQ(version.err, "");
    // None of these runs may draw, not even the one that was given --frame.
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.png"}).isEmpty());
}

TEST_F(RenderTool, InfoListsWhatIsNotDrawn) {
    MovieBuilder m;
    m.stage({0, 40 * kPx, 0, 20 * kPx});
    m.tag(kDefineShape3, squareShape(1, 4, {255, 0, 0, 255}));
    Place p;
    p.characterId = 1;
    m.tag(kPlaceObject2, placeObject(p));
    // The fields are written in order: character 2, one frame, 16 by 16 pixels, a byte of flags
    // and last the codec number, 9.
    BitWriter video;  // DefineVideoStream of a codec no decoder knows
    video.u16(2);
    video.u16(1);
    video.u16(16);
    video.u16(16);
    video.u8(0);
    video.u8(9);
    // The video is defined but not placed, so the warning has to come from the definition alone.
    // The red square is the only thing on the stage.
    m.tag(60, video.data());
    m.showFrame();
    const ToolRun run = runRenderTool({write("video.swf", m.build()), "--info"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("\"renderWarnings\": {\"video codec not decoded\": 1}"))
        << run.out.toStdString();
}

// A sprite (id 2) holding the red square, placed as "sq" at (2, 8) on the stopped root; its
// onEnterFrame moves it 5 pixels right a tick. The first frame traces what it sees.
Bytes scriptedSquare(const std::string& frameScript) {
    MovieBuilder m;
    m.version(8).stage({0, 40 * kPx, 0, 20 * kPx}).background(128, 128, 128);
    m.tag(kDefineShape3, squareShape(1, 4, {255, 0, 0, 255}));
    Bytes inner;
    // No matrix is given, so the square sits at the sprite's own origin and the sprite's placement
    // alone decides where it shows.
    Place inside;
    inside.characterId = 1;
    appendTag(inner, kPlaceObject2, placeObject(inside));
    appendTag(inner, kShowFrame, {});
    m.tag(kDefineSprite, defineSprite(2, 1, inner));
    Place p;
    p.characterId = 2;
    p.depth = 1;
    p.name = "sq";
    p.hasMatrix = true;
    p.matrix.translateX = 2 * kPx;
    p.matrix.translateY = 8 * kPx;
    m.tag(kPlaceObject2, placeObject(p));
    // The caller's script runs first, before the handler is set. It must leave out stop's
    // follow-up and the ending zero, since both are joined on after it. In the handler, this and
    // "_x" wait on the stack as the target of setMember while this._x + 5 is worked out, for
    // example 2 + 5 = 7.
    Bytes actions = assemble(frameScript + R"(
        push "sq"
        getVariable
        push "onEnterFrame"
        function () {
          push "this"
          getVariable
          push "_x"
          push "this"
          getVariable
          push "_x"
          getMember
          push 5
          add2
          setMember
        }
        setMember
        stop
    )");
    actions.push_back(0);
    m.tag(kDoAction, actions);
    m.showFrame();
    // A second frame gives stop something to hold back: without it the root would play on, and the
    // square's movement would no longer show that handlers run on a stopped timeline.
    m.showFrame();
    return m.build();
}

TEST_F(RenderTool, ScriptsRunFromTheStartAndTicksCountFrameIntervals) {
    const QString movie = write("scripted.swf", scriptedSquare(""));
    // Stopped on frame 1, yet moved by its handler once per tick after the first.
    const ToolRun run = runRenderTool({movie, "--frames", "1-4", "-o", file("s-%d.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The handler is set by the script of tick 1 and first runs in tick 2, so tick n shows the
    // square at 2 + 5 * (n - 1): 2, 7 and, for tick 4, 17.
    EXPECT_EQ(squareLeft(QImage(file("s-1.png")), 10), 2);
    EXPECT_EQ(squareLeft(QImage(file("s-2.png")), 10), 7);
    EXPECT_EQ(squareLeft(QImage(file("s-4.png")), 10), 17);
}

TEST_F(RenderTool, TracePrintsTheScriptsLinesAndNoPicture) {
    // Of the two zeros before "Date", the upper is the constructor's argument count and is used by
    // newObject. The lower stays on the stack as the argument count of getUTCFullYear.
    const QString movie = write("traced.swf", scriptedSquare(R"(
        push "hello"
        trace
        push 0, 0, "Date"
        newObject
        push "getUTCFullYear"
        callMethod
        trace
        push 0, "Math"
        getVariable
        push "random"
        callMethod
        trace
        push 0, "getTimer"
        callFunction
        trace
    )"));
    const ToolRun run =
        runRenderTool({movie, "--trace", "--frames", "1-3", "--date", "2026-12-22"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // Four traces and three ticks give four lines, so the script ran once.
    ASSERT_EQ(lines.size(), 4) << run.out.toStdString();
    EXPECT_EQ(lines[0], "hello");
    // The year is the one given by --date, not that of the machine's clock. The random line,
    // lines[2], has no expected value and is checked only by comparing two runs.
    EXPECT_EQ(lines[1], "2026");
    // The script's timer reads exactly 0 in the first tick, however long the tool took to start.
    EXPECT_EQ(lines[3], "0");
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.png"}).isEmpty());
    // The same run again gives the same lines, random number included.
    EXPECT_EQ(runRenderTool({movie, "--trace", "--frames", "1-3", "--date", "2026-12-22"}).out,
              run.out);
    // --trace with -o draws as well.
    const ToolRun both = runRenderTool({movie, "--trace", "--frame", "2", "-o", file("t.png")});
    ASSERT_EQ(both.exitCode, 0);
    EXPECT_TRUE(both.out.startsWith("hello\n"));
    // Tick 2 is one handler step after the start, 2 + 5 = 7, so the picture and the traces come
    // from the same playing of the movie.
    EXPECT_EQ(squareLeft(QImage(file("t.png")), 10), 7);
}

TEST_F(RenderTool, InfoSaysWhenAMovieNeedsActionScript3) {
    MovieBuilder m;
    m.tag(kFileAttributes, fileAttributes(true, false));
    m.showFrame();
    // Needing ActionScript 3 is a notice and not an error, so --info still exits with 0.
    const ToolRun run = runRenderTool({write("as3.swf", m.build()), "--info"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(
        "\"notices\": [\"This movie needs ActionScript 3, which Quelmar does not run yet.\"]"))
        << run.out.toStdString();
    // The opposite case: a movie without that need lists no notices, and the empty list appears
    // exactly once.
    EXPECT_EQ(
        runRenderTool({write("moving.swf", movingSquare()), "--info"}).out.count("\"notices\": []"),
        1);
}

}  // namespace
