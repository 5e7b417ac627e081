// Each way a movie can fail to open, through the real control, says why in words a person
// understands: what is wrong, with which file or address, and where a file is damaged.

#include "app_fixture.h"

#include "control/flash_control.h"
#include "dialogs/open_movie.h"
#include "qt_http_test_server.h"
#include "swf_writer.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace apptest {
namespace {

using swf::testing::Bytes;

QByteArray bytesOf(const Bytes& b) {
    // The cast only changes the pointer type; QByteArray copies the bytes, so the result outlives
    // b.
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

Bytes aMovie() {
    return swf::testing::MovieBuilder().background(1, 2, 3).showFrame().build();
}

// A compressed movie whose compressed stream is garbage after its first bytes.
Bytes damagedCompressedMovie() {
    Bytes bytes = swf::testing::MovieBuilder()
                      .compression(swf::testing::Compression::Zlib)
                      .background(1, 2, 3)
                      .showFrame()
                      .build();
    // The 8-byte file header and the two-byte zlib header stay as built, so the file is still
    // taken for a compressed movie and fails only once unpacking starts at byte 10.
    for (std::size_t i = 10; i < bytes.size(); ++i) bytes[i] = 0xA5;
    return bytes;
}

Bytes cutShort() {
    Bytes bytes = aMovie();
    // Twelve bytes hold the 8-byte file header and only four of the stage size, frame rate and
    // frame count that follow, so reading stops inside the header, at the byte 12 that the local
    // test expects.
    bytes.resize(12);
    return bytes;
}

// One row serves both tests: name is a file name in the temporary folder or, with a leading slash,
// a path on the test server. Local rows give status 0, which their test does not read.
struct FailureCase {
    const char* name;
    QByteArray content;  // the file's bytes, or what the server answers with
    int status = 200;    // for a web address
    QStringList said;    // regular expressions the message must match, in words
};

// What a person reads: the error box, or, for a download, the message the movie window shows.
class FailureMessages : public AppTest {
  protected:
    QString openFile(const QString& name, const QByteArray& content) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes out what is still buffered, so the whole content is on disk before the
        // program opens the file.
        file.close();
        return errorFor(file.fileName());
    }
    // Gives the text of the error box that opening the entry brings up. No box, or more than one,
    // gives an empty string, which expectSays reports as a failure.
    QString errorFor(const QString& entry) {
        people.messageBoxes.clear();
        dialogs::openMovieEntry(entry);
        if (people.messageBoxes.size() != 1) return {};
        return people.messageBoxes.front().text;
    }
    // An address can fail at once, with an error box, or later, while it loads. The box is looked
    // for first; without one, the message comes from the control after loading has ended.
    QString downloadFailure(const QString& address) {
        if (const QString refused = errorFor(address); !refused.isEmpty()) return refused;
        auto* control = qobject_cast<control::FlashControl*>(&movie::player().Flash());
        if (!control) return {};
        // Waits up to 300 times 10 ms, about three seconds. QTest::qWait keeps the event loop
        // running, without which the reply from the server would not be handled and the state
        // would stay at Loading.
        for (int i = 0;
             i < 300 && control->loadState() == control::FlashControl::LoadState::Loading; ++i)
            QTest::qWait(10);
        return control->loadFailure();
    }
    // Each pattern may match anywhere in the message, so a case lists only the parts that matter.
    // An empty message fails by itself, which also covers the helpers that return one when no
    // error was seen.
    static void expectSays(const QString& message, const QStringList& said) {
        EXPECT_FALSE(message.isEmpty());
        for (const QString& pattern : said)
            EXPECT_TRUE(message.contains(QRegularExpression(pattern)))
                << "\"" << message.toStdString() << "\" does not say " << pattern.toStdString();
        // A person's words: no exception names, no internal codes.
        EXPECT_FALSE(message.contains(QRegularExpression("std::|exception|Error::|\\(at byte")))
            << message.toStdString();
    }
    QTemporaryDir dir;
};

TEST_F(FailureMessages, LocalFilesSayWhatIsWrongWithWhichFile) {
    startWith("");
    const FailureCase cases[] = {
        {"words.swf",
         "just some words, not a movie",
         0,
         {"'.*words\\.swf' is not a Flash movie", "FWS, CWS or ZWS"}},
        {"empty.swf", "", 0, {"'.*empty\\.swf' is not a Flash movie"}},
        {"cut.swf",
         bytesOf(cutShort()),
         0,
         {"is not a Flash movie", "damaged at byte 12: file ends inside its header"}},
        {"damaged.swf",
         bytesOf(damagedCompressedMovie()),
         0,
         {"'.*damaged\\.swf'", "damaged at byte [0-9]+"}},
        {"unknown.swf", "GWS\x0a\x20\0\0\0", 0, {"is not a Flash movie", "compression"}},
    };
    for (const FailureCase& c : cases) {
        // The checks are shared by all rows, so the trace is what tells which row a failure
        // belongs to.
        SCOPED_TRACE(c.name);
        expectSays(openFile(c.name, c.content), c.said);
    }
    // This file was not written by any row above, and the next check passes the temporary folder
    // itself in place of a file.
    expectSays(errorFor(dir.filePath("missing.swf")), {"File not found: '.*missing\\.swf'"});
    expectSays(errorFor(dir.path()), {"is a folder"});
}

TEST_F(FailureMessages, DownloadsSayWhatTheServerDidOrWhatArrived) {
    host::testing::QtHttpTestServer server;
    const FailureCase cases[] = {
        {"/missing.swf", "no such page", 404, {"server answered \"?404", "missing\\.swf"}},
        {"/secret.swf", "go away", 403, {"server answered \"?403"}},
        {"/words.swf",
         "just some words, not a movie",
         200,
         {"words\\.swf is not a Flash movie", "FWS, CWS or ZWS"}},
        {"/damaged.swf",
         bytesOf(damagedCompressedMovie()),
         200,
         {"damaged\\.swf", "damaged at byte [0-9]+"}},
        {"/cut.swf", bytesOf(cutShort()), 200, {"cut.swf is not a Flash movie", "cut short"}},
    };
    for (const FailureCase& c : cases) {
        // The reason phrase follows the status: 404 sends "Not Found", 403 sends "Forbidden", and
        // the remaining rows, all 200, send "OK".
        const QByteArray phrase = c.status == 404   ? "Not Found"
                                  : c.status == 403 ? "Forbidden"
                                                    : "OK";
        // The name is used both as the route here and to build the address below, so the two
        // cannot drift apart.
        server.serve(c.name,
                     host::testing::HttpRoute().withStatus(c.status, phrase).withBody(c.content));
    }
    startWith("");
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectSays(downloadFailure(server.url(c.name).toString()), c.said);
    }
    // Nothing listens on this port, so the connection itself fails and there is no status or
    // content to report.
    const quint16 closed = host::testing::QtHttpTestServer::closedPort();
    expectSays(downloadFailure(QString("http://127.0.0.1:%1/a.swf").arg(closed)),
               {"refused the connection"});
    expectSays(downloadFailure("ftp://example.org/a.swf"), {"only http and https"});
}

}  // namespace
}  // namespace apptest
