#include "qt_http_test_server.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <algorithm>

namespace host::testing {

namespace {
constexpr qsizetype kMaxRequestHead = 16 * 1024;
}

// One accepted connection: reads a request head, then plays the route's script on the socket.
class QtHttpTestServer::Connection : public QObject {
  public:
    Connection(QTcpSocket* socket, QtHttpTestServer* server)
        : QObject(server), socket_(socket), server_(server) {
        socket_->setParent(this);
        connect(socket_, &QTcpSocket::readyRead, this, [this] { readRequest(); });
        connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        pacing_.setSingleShot(true);
        connect(&pacing_, &QTimer::timeout, this, [this] { sendNextPiece(); });
    }

    void play(const HttpRoute& route) {
        route_ = route;
        if (route_.neverAnswers) return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route_.status) + ' ' + route_.reason +
                          "\r\nConnection: close\r\n";
        for (const auto& [name, value] : route_.headers) head += name + ": " + value + "\r\n";
        if (route_.framing == BodyFraming::ContentLength) {
            qint64 length = route_.declaredLength.value_or(route_.body.size());
            head += "Content-Length: " + QByteArray::number(length) + "\r\n";
        } else if (route_.framing == BodyFraming::Chunked) {
            head += "Transfer-Encoding: chunked\r\n";
        }
        head += "\r\n";
        socket_->write(head);
        sendNextPiece();
    }

  private:
    void readRequest() {
        if (answered_) {
            socket_->readAll();
            return;
        }
        request_ += socket_->readAll();
        qsizetype end = request_.indexOf("\r\n\r\n");
        if (end < 0) {
            if (request_.size() > kMaxRequestHead) socket_->abort();
            return;
        }
        // A body announced by Content-Length is read whole before answering.
        RecordedRequest recorded;
        const QList<QByteArray> lines = request_.left(end).split('\n');
        qint64 bodyLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) continue;
            recorded.headers.emplace_back(line.left(colon).trimmed().toLower(),
                                          line.mid(colon + 1).trimmed());
            if (recorded.headers.back().first == "content-length")
                bodyLength = recorded.headers.back().second.toLongLong();
        }
        if (request_.size() < end + 4 + bodyLength) return;
        recorded.body = request_.mid(end + 4, bodyLength);
        answered_ = true;
        QList<QByteArray> requestLine = request_.left(request_.indexOf("\r\n")).split(' ');
        recorded.method = requestLine.value(0);
        QByteArray path = requestLine.size() >= 2 ? requestLine[1] : QByteArray("/");
        recorded.target = path;
        if (qsizetype query = path.indexOf('?'); query >= 0) path.truncate(query);
        server_->recorded_.push_back(std::move(recorded));
        server_->respond(socket_, path);
    }

    void sendNextPiece() {
        qint64 limit = route_.body.size();
        if (route_.stallAfter) limit = std::min(limit, *route_.stallAfter);
        if (route_.cutAfter) limit = std::min(limit, *route_.cutAfter);
        qint64 piece = route_.pieceSize > 0 ? route_.pieceSize : limit;
        piece = std::min(piece, limit - sent_);
        if (piece > 0) {
            QByteArray bytes = route_.body.mid(sent_, piece);
            if (route_.framing == BodyFraming::Chunked)
                bytes = QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
            socket_->write(bytes);
            sent_ += piece;
        }
        if (sent_ < limit) {
            pacing_.start(route_.pieceInterval);
            return;
        }
        if (route_.cutAfter && sent_ >= *route_.cutAfter) {
            socket_->flush();
            socket_->abort();
            return;
        }
        if (route_.stallAfter && sent_ >= *route_.stallAfter) return;
        if (route_.framing == BodyFraming::Chunked) socket_->write("0\r\n\r\n");
        socket_->disconnectFromHost();
    }

    QTcpSocket* socket_;
    QtHttpTestServer* server_;
    QByteArray request_;
    bool answered_ = false;
    HttpRoute route_;
    qint64 sent_ = 0;
    QTimer pacing_;
};

HttpRoute& HttpRoute::withStatus(int code, QByteArray phrase) {
    status = code;
    reason = std::move(phrase);
    return *this;
}
HttpRoute& HttpRoute::withBody(QByteArray bytes) {
    body = std::move(bytes);
    return *this;
}
HttpRoute& HttpRoute::withHeader(QByteArray name, QByteArray value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}
HttpRoute& HttpRoute::framedBy(BodyFraming how) {
    framing = how;
    return *this;
}
HttpRoute& HttpRoute::declaring(qint64 length) {
    declaredLength = length;
    return *this;
}
HttpRoute& HttpRoute::inPieces(qint64 size, std::chrono::milliseconds interval) {
    pieceSize = size;
    pieceInterval = interval;
    return *this;
}
HttpRoute& HttpRoute::stallingAfter(qint64 bytes) {
    stallAfter = bytes;
    return *this;
}
HttpRoute& HttpRoute::cuttingAfter(qint64 bytes) {
    cutAfter = bytes;
    return *this;
}
HttpRoute& HttpRoute::silent() {
    neverAnswers = true;
    return *this;
}

QtHttpTestServer::QtHttpTestServer(std::chrono::milliseconds lifetime) {
    connect(&server_, &QTcpServer::newConnection, this, &QtHttpTestServer::accept);
    server_.listen(QHostAddress::LocalHost, 0);
    lifetime_.setSingleShot(true);
    connect(&lifetime_, &QTimer::timeout, this, &QtHttpTestServer::shutDown);
    lifetime_.start(lifetime);
}

QtHttpTestServer::~QtHttpTestServer() {
    shutDown();
}

void QtHttpTestServer::serve(const QByteArray& path, HttpRoute route) {
    routes_.insert(path, std::move(route));
}

void QtHttpTestServer::redirect(const QByteArray& path, const QByteArray& location, int status) {
    serve(path, HttpRoute().withStatus(status, "Redirect").withHeader("Location", location));
}

QUrl QtHttpTestServer::url(const QByteArray& path, const QString& scheme) const {
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(scheme)
                    .arg(port())
                    .arg(QString::fromLatin1(path)));
}

quint16 QtHttpTestServer::closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void QtHttpTestServer::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        new Connection(socket, this);
        if (!greeting_.isEmpty()) socket->write(greeting_);
    }
}

void QtHttpTestServer::respond(QTcpSocket* socket, const QByteArray& path) {
    requests_[path] += 1;
    auto* connection = static_cast<Connection*>(socket->parent());
    auto route = routes_.constFind(path);
    if (route == routes_.constEnd()) {
        connection->play(HttpRoute().withStatus(404, "Not Found").withBody("no such path"));
        return;
    }
    connection->play(*route);
}

void QtHttpTestServer::shutDown() {
    server_.close();
    for (Connection* connection : findChildren<Connection*>(Qt::FindDirectChildrenOnly))
        delete connection;
}

}  // namespace host::testing
