// Runs the quelmar-render built beside the test binary, as a person or a script would from a
// shell, and keeps what it printed.

#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <filesystem>

namespace swf::testing {

struct ToolRun {
    int exitCode = -1;  // -1 when the tool crashed or was killed
    QString out, err;
};

inline QString renderToolPath() {
    const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return QString::fromStdString((dir / "quelmar-render").string());
}

// Video and sound runs decode for a while under the sanitizers, so the wait is generous.
inline ToolRun runRenderTool(const QStringList& args, const QString& workDir = {}) {
    QProcess p;
    if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
    p.start(renderToolPath(), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace swf::testing
