#pragma once

// What the desktop tests share: where the build laid out the files it installs, running the
// desktop's own tools on them, and reading the key files (desktop entry, thumbnailer entry).

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "qt_print.h"

namespace desktoptest {

// The build's share/ folder, bin/ folder and the build folder itself (set by CMake).
inline QString shareDir() {
    return QStringLiteral(QUELMAR_SHARE_DIR);
}
inline QString binDir() {
    return QStringLiteral(QUELMAR_BIN_DIR);
}
inline QString appId() {
    return QStringLiteral(QUELMAR_APP_ID);
}
inline QString desktopEntryPath() {
    return shareDir() + "/applications/" + appId() + ".desktop";
}
inline QString thumbnailerPath() {
    return shareDir() + "/thumbnailers/quelmar.thumbnailer";
}

struct ProgramRun {
    bool started = false;
    bool crashed = true;
    int exitCode = -1;
    QString out, err;
};

inline ProgramRun run(const QString& program, const QStringList& args,
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                      int timeoutMs = 60000) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    ProgramRun result;
    result.started = p.waitForStarted(timeoutMs);
    if (result.started && !p.waitForFinished(timeoutMs)) p.kill();
    p.waitForFinished(1000);
    result.crashed = p.exitStatus() != QProcess::NormalExit;
    result.exitCode = p.exitCode();
    result.out = QString::fromUtf8(p.readAllStandardOutput());
    result.err = QString::fromUtf8(p.readAllStandardError());
    return result;
}

// One group of a key file ("[Desktop Entry]"), key to value; comments and other groups are
// skipped.
QMap<QString, QString> readKeyFileGroup(const QString& path, const QString& group);
// A list value such as MimeType: the items between the semicolons.
QStringList listValue(const QString& value);

// The movie types every desktop file of ours must name.
inline const QStringList kMovieTypes = {QStringLiteral("application/vnd.adobe.flash.movie"),
                                        QStringLiteral("application/x-shockwave-flash")};

QByteArray readFile(const QString& path);

}  // namespace desktoptest
