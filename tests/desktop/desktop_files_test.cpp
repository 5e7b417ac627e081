// The files that tell the desktop about the program - desktop entry, thumbnailer entry, MIME
// package, AppStream metadata - checked with the desktop's own tools, and kept in step with
// each other.

#include "desktop_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "qt_print.h"

namespace desktoptest {
namespace {

TEST(DesktopEntry, PassesTheValidatorWithoutAWord) {
    const ProgramRun check = run("desktop-file-validate", {desktopEntryPath()});
    ASSERT_TRUE(check.started) << "desktop-file-validate (desktop-file-utils) is missing";
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_EQ(check.out + check.err, "");
}

TEST(DesktopEntry, OpensBothMovieTypesFromAFileOrAWebAddress) {
    const auto entry = readKeyFileGroup(desktopEntryPath(), "Desktop Entry");
    // %u: a file manager hands over a remote file as its address, a local one as a path or a
    // file: URL; the program takes all three.
    EXPECT_EQ(entry.value("Exec"), "quelmar %u");
    EXPECT_EQ(entry.value("TryExec"), "quelmar");
    // KDE hands over these addresses as they are, and a file of any other kind as a local copy.
    EXPECT_EQ(entry.value("X-KDE-Protocols"), "http,https");
    QStringList types = listValue(entry.value("MimeType"));
    types.sort();
    QStringList expected = kMovieTypes;
    expected.sort();
    EXPECT_EQ(types, expected);
    EXPECT_EQ(entry.value("Icon"), "quelmar");
    EXPECT_TRUE(QFile::exists(shareDir() + "/icons/hicolor/scalable/apps/quelmar.svg"));
}

TEST(ThumbnailerEntry, RunsTheRendererForBothMovieTypes) {
    const auto entry = readKeyFileGroup(thumbnailerPath(), "Thumbnailer Entry");
    EXPECT_EQ(entry.value("TryExec"), "quelmar-render");
    EXPECT_EQ(entry.value("Exec"), "quelmar-render --thumbnail %s %i %o");
    QStringList types = listValue(entry.value("MimeType"));
    EXPECT_EQ(types, kMovieTypes);
}

// The metadata's text, with one element's texts listed.
QStringList elementTexts(const QByteArray& xml, const QString& name,
                         const QString& attribute = {}) {
    QStringList texts;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.name() != name) continue;
        texts << (attribute.isEmpty()
                      ? reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed()
                      : reader.attributes().value(attribute).toString());
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return texts;
}

TEST(AppStream, MetadataPassesTheValidator) {
    const QString metainfo = shareDir() + "/metainfo/" + appId() + ".metainfo.xml";
    const ProgramRun check = run("appstreamcli", {"validate", "--no-net", "--pedantic", metainfo});
    ASSERT_TRUE(check.started) << "appstreamcli (appstream) is missing";
    EXPECT_EQ(check.exitCode, 0) << (check.out + check.err).toStdString();
    EXPECT_TRUE(check.out.contains("Validation was successful")) << check.out.toStdString();
    // Pedantic remarks are shown as "P:" lines; there are none either.
    const QRegularExpression remark("^[EWIP]: ", QRegularExpression::MultilineOption);
    EXPECT_FALSE(check.out.contains(remark)) << check.out.toStdString();
}

TEST(AppStream, MetadataAgreesWithTheDesktopEntryAndTheVersion) {
    const QByteArray xml = readFile(shareDir() + "/metainfo/" + appId() + ".metainfo.xml");
    ASSERT_FALSE(xml.isEmpty());
    EXPECT_EQ(elementTexts(xml, "id"), QStringList{appId()});
    EXPECT_EQ(elementTexts(xml, "launchable"), QStringList{appId() + ".desktop"});
    EXPECT_EQ(elementTexts(xml, "mediatype"), kMovieTypes);
    // The newest release, listed first, is the one being built.
    const QStringList releases = elementTexts(xml, "release", "version");
    ASSERT_FALSE(releases.isEmpty());
    EXPECT_EQ(releases.front(), QStringLiteral(QUELMAR_VERSION));
    for (const char* field :
         {"summary", "description", "screenshot", "project_license", "developer_name"})
        EXPECT_FALSE(elementTexts(xml, field).join("").isEmpty()) << field;
    EXPECT_EQ(elementTexts(xml, "content_rating", "type"), QStringList{"oars-1.1"});
}

class MimePackage : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(data.filePath("mime/packages")));
        ASSERT_TRUE(QFile::copy(shareDir() + "/mime/packages/quelmar.xml",
                                data.filePath("mime/packages/quelmar.xml")));
        const ProgramRun update = run("update-mime-database", {data.filePath("mime")});
        ASSERT_TRUE(update.started) << "update-mime-database (shared-mime-info) is missing";
        ASSERT_EQ(update.exitCode, 0) << update.err.toStdString();
        // The tool's only remark is that the folder is not one the desktop searches.
        EXPECT_FALSE(update.err.contains("rror")) << update.err.toStdString();
    }
    QByteArray database(const QString& name) { return readFile(data.filePath("mime/" + name)); }
    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(data.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir data;
};

TEST_F(MimePackage, CompilesIntoGlobsMagicAndTheOlderName) {
    EXPECT_TRUE(database("globs2").contains("application/vnd.adobe.flash.movie:*.swf"));
    EXPECT_TRUE(database("aliases").contains(
        "application/x-shockwave-flash application/vnd.adobe.flash.movie"));
    const QByteArray magic = database("magic");
    for (const char* signature : {"FWS", "CWS", "ZWS"}) EXPECT_TRUE(magic.contains(signature));
}

TEST_F(MimePackage, TellsMoviesByNameAndByTheirFirstBytes) {
    // A desktop reading this database alone (Qt reads the same files as every other toolkit).
    qputenv("XDG_DATA_DIRS", QFile::encodeName(data.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.filePath("home")));
    writeFile("named.swf", "not a movie at all");
    writeFile("lzma-movie", QByteArray("ZWS\x0d", 4) + QByteArray(40, '\0'));
    writeFile("zlib-movie", QByteArray("CWS\x0a", 4) + QByteArray(40, '\0'));
    writeFile("plain-movie", QByteArray("FWS\x06", 4) + QByteArray(40, '\0'));
    writeFile("other", "FW? just text");
    const QMimeDatabase mime;
    for (const char* name : {"named.swf", "lzma-movie", "zlib-movie", "plain-movie"})
        EXPECT_EQ(mime.mimeTypeForFile(data.filePath(name)).name(),
                  "application/vnd.adobe.flash.movie")
            << name;
    EXPECT_NE(mime.mimeTypeForFile(data.filePath("other")).name(),
              "application/vnd.adobe.flash.movie");
    EXPECT_EQ(mime.mimeTypeForName("application/x-shockwave-flash").name(),
              "application/vnd.adobe.flash.movie");
}

}  // namespace
}  // namespace desktoptest
