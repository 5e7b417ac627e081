// `cmake --install` puts the programs and every desktop file where a desktop looks for them.

#include "desktop_test_support.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

namespace desktoptest {
namespace {

TEST(Install, PutsProgramsEntriesTypesThumbnailerIconsAndManuals) {
    QTemporaryDir prefix;
    const ProgramRun install =
        run(QStringLiteral(QUELMAR_CMAKE_COMMAND),
            {"--install", QStringLiteral(QUELMAR_BUILD_DIR), "--prefix", prefix.path()},
            QProcessEnvironment::systemEnvironment(), 120000);
    ASSERT_EQ(install.exitCode, 0) << install.err.toStdString();
    const QString id = appId();
    const QStringList expected = {
        "bin/quelmar",
        "bin/quelmar-render",
        "share/applications/" + id + ".desktop",
        "share/metainfo/" + id + ".metainfo.xml",
        "share/mime/packages/quelmar.xml",
        "share/thumbnailers/quelmar.thumbnailer",
        "share/man/man1/quelmar.1.gz",
        "share/man/man1/quelmar-render.1.gz",
        "share/doc/quelmar/copyright",
        "share/icons/hicolor/scalable/apps/quelmar.svg",
        "share/icons/hicolor/scalable/mimetypes/application-vnd.adobe.flash.movie.svg",
        "share/icons/hicolor/16x16/apps/quelmar.png",
        "share/icons/hicolor/256x256/apps/quelmar.png",
        "share/icons/hicolor/256x256/mimetypes/application-vnd.adobe.flash.movie.png",
    };
    for (const QString& path : expected)
        EXPECT_TRUE(QFileInfo(prefix.filePath(path)).isFile()) << path.toStdString();
    for (const char* program : {"bin/quelmar", "bin/quelmar-render"})
        EXPECT_TRUE(QFileInfo(prefix.filePath(program)).isExecutable()) << program;
    // Nothing the build uses for itself: no tools, tests or stamps.
    QStringList installed;
    for (QDirIterator it(prefix.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
        installed << QDir(prefix.path()).relativeFilePath(it.next());
    for (const QString& path : installed) {
        EXPECT_FALSE(path.startsWith("bin/") && !expected.contains(path)) << path.toStdString();
        EXPECT_FALSE(path.contains("/.")) << path.toStdString();
    }
    EXPECT_FALSE(installed.contains("share/mime/mime.cache"))
        << "the MIME database is the desktop's to build";
}

}  // namespace
}  // namespace desktoptest
