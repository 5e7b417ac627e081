// The quelmar executable run as a user runs it from a shell.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "avm1_assembler.h"
#include "timeline_tags.h"

namespace {

struct ProgramRun {
    bool crashed = true;
    int exitCode = -1;
    QString out, err;
};

// Runs the program to its end and collects its output, so it suits only calls that finish by
// themselves. The executable is looked for next to the test binary, which is found through the
// Linux link /proc/self/exe.
ProgramRun runQuelmar(const QStringList& args, const QProcessEnvironment& env) {
    const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString((dir / "quelmar").string()), args);
    if (!p.waitForFinished(30000)) p.kill();
    return {p.exitStatus() != QProcess::NormalExit, p.exitCode(),
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QProcessEnvironment withoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM has to go as well: a value such as offscreen, set for the test run, would
    // let Qt start without any display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    return env;
}

TEST(Program, WithoutADisplayItSaysWhatToDoAndEndsWithoutCrashing) {
    // The second run passes a path with a space. QProcess hands over each list item as one
    // argument, with no shell to split it.
    for (const QStringList& args : {QStringList{}, QStringList{"/tmp/some movie.swf"}}) {
        const ProgramRun run = runQuelmar(args, withoutDisplay());
        EXPECT_FALSE(run.crashed) << args.join(' ').toStdString();
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains("no usable display")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("xvfb-run")) << run.err.toStdString();
    }
}

TEST(Program, HelpAndVersionNeedNoDisplay) {
    // Running without a display shows that the answer comes before the program needs one.
    const ProgramRun help = runQuelmar({"--help"}, withoutDisplay());
    EXPECT_FALSE(help.crashed);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: quelmar [--trace] [MOVIE]"));
    const ProgramRun version = runQuelmar({"--version"}, withoutDisplay());
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("quelmar "));
}

TEST(Program, TracePrintsTheMoviesTraceLinesOnStandardError) {
    swf::testing::MovieBuilder movie;
    // One frame whose script writes a single trace line and then stops the movie.
    swf::testing::addFrame(
        movie,
        {swf::testing::actionTag(swf::testing::assemble("push \"from the movie\"\ntrace\nstop"))});
    QTemporaryDir dir;
    const std::string path = dir.filePath("traced.swf").toStdString();
    const auto bytes = movie.build();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the program starts.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    const auto bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the window and the movie run on a machine without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess p;
    p.setProcessEnvironment(env);
    // With a movie open the program keeps running, so runQuelmar does not fit here; the output is
    // read while the process is alive.
    p.start(QString::fromStdString((bin / "quelmar").string()),
            {"--trace", QString::fromStdString(path)});
    QString err;
    // Waits at most 300 times 100 ms, about 30 seconds. The text is gathered in err because a line
    // may arrive in several parts, and the search includes the line end so that only a whole line
    // counts.
    for (int i = 0; i < 300 && !err.contains("from the movie\n"); ++i) {
        p.waitForReadyRead(100);
        err += QString::fromUtf8(p.readAllStandardError());
    }
    p.kill();
    // Waits for the killed process to be gone before its QProcess and the folder with its movie
    // are destroyed.
    p.waitForFinished(5000);
    EXPECT_TRUE(err.contains("from the movie\n")) << err.toStdString();
}

}  // namespace
