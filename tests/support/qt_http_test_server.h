#pragma once

// A real HTTP/1.1 server on 127.0.0.1 for tests of web loading. Each path is scripted: what status
// and headers it answers with, how the body is framed and paced, and where the server stalls or
// drops the connection. It runs on the calling thread's event loop, listens on a random port and
// shuts itself down after its lifetime so that no test can leave it hanging.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

class QTcpSocket;

namespace host::testing {

enum class BodyFraming {
    ContentLength,   // a Content-Length header, then the body
    Chunked,         // Transfer-Encoding: chunked, one chunk per piece
    CloseDelimited,  // neither: the body ends when the server closes the connection
};

// How the server answers one path. Built in steps: HttpRoute().withBody(b).inPieces(100, 5ms).
struct HttpRoute {
    int status = 200;
    QByteArray reason = "OK";
    QByteArray body;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    BodyFraming framing = BodyFraming::ContentLength;
    // Content-Length to announce instead of the body's size (to lie about the length).
    std::optional<qint64> declaredLength;
    // The body is sent in pieces of this many bytes, one piece per interval; 0 sends it at once.
    qint64 pieceSize = 0;
    std::chrono::milliseconds pieceInterval{0};
    // After this many body bytes the server goes silent but keeps the connection open.
    std::optional<qint64> stallAfter;
    // After this many body bytes the server closes the connection.
    std::optional<qint64> cutAfter;
    // The server reads the request and never answers.
    bool neverAnswers = false;

    HttpRoute& withStatus(int code, QByteArray phrase);
    HttpRoute& withBody(QByteArray bytes);
    HttpRoute& withHeader(QByteArray name, QByteArray value);
    HttpRoute& framedBy(BodyFraming how);
    HttpRoute& declaring(qint64 length);
    HttpRoute& inPieces(qint64 size, std::chrono::milliseconds interval = {});
    HttpRoute& stallingAfter(qint64 bytes);
    HttpRoute& cuttingAfter(qint64 bytes);
    HttpRoute& silent();
};

// A request as the server read it.
struct RecordedRequest {
    QByteArray method;
    QByteArray target;                                       // path and query, as sent
    std::vector<std::pair<QByteArray, QByteArray>> headers;  // names lowercase
    QByteArray body;

    QByteArray header(const QByteArray& name) const {
        for (const auto& [n, v] : headers)
            if (n == name) return v;
        return {};
    }
};

class QtHttpTestServer : public QObject {
    Q_OBJECT
  public:
    explicit QtHttpTestServer(std::chrono::milliseconds lifetime = std::chrono::seconds(30));
    ~QtHttpTestServer() override;

    void serve(const QByteArray& path, HttpRoute route);
    void redirect(const QByteArray& path, const QByteArray& location, int status = 302);

    // Bytes written to every new connection before anything is read, as a server speaking
    // another protocol would (a TLS client then fails its handshake).
    void greetWith(QByteArray bytes) { greeting_ = std::move(bytes); }

    QUrl url(const QByteArray& path, const QString& scheme = QStringLiteral("http")) const;
    quint16 port() const { return server_.serverPort(); }
    int requestCount(const QByteArray& path) const { return requests_.value(path); }
    // Every request read, in order.
    const std::vector<RecordedRequest>& requests() const { return recorded_; }

    // A port on 127.0.0.1 where nothing listens: bound once to pick it, then released.
    static quint16 closedPort();

  private:
    class Connection;
    void accept();
    void respond(QTcpSocket* socket, const QByteArray& path);
    void shutDown();

    QTcpServer server_;
    QTimer lifetime_;
    QHash<QByteArray, HttpRoute> routes_;
    QHash<QByteArray, int> requests_;
    std::vector<RecordedRequest> recorded_;
    QByteArray greeting_;
};

}  // namespace host::testing
