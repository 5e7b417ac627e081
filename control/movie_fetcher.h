#pragma once

// Downloading a movie from a web address without blocking the window. The fetcher reports bytes
// as they arrive so that the control can start a movie once the frames it needs are in, and it
// ends every download either with all the bytes or with one message a user can read.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

namespace control {

struct MovieFetchLimits {
    // The largest movie accepted; the control passes the format library's read cap here.
    qint64 maxBytes = qint64{512} * 1024 * 1024;
    // The most memory the decoded movie may take (the format library's maxMovieMemory).
    std::size_t maxMovieMemory = std::size_t{512} * 1024 * 1024;
    int maxRedirects = 8;
    // Time allowed from sending a request to the start of its answer.
    std::chrono::milliseconds connectTimeout = std::chrono::seconds(20);
    // Time allowed without a single byte once the answer has begun.
    std::chrono::milliseconds stallTimeout = std::chrono::seconds(30);
};

// What is sent: a plain GET by default; movies' data loads may POST a body and add headers.
struct FetchRequest {
    QByteArray method = "GET";  // "GET" or "POST"
    QByteArray body;            // POST only
    QByteArray contentType = "application/x-www-form-urlencoded";
    QList<std::pair<QByteArray, QByteArray>> headers;
};

// What the first bytes of a download say about whether it is a movie.
enum class MovieSignature { TooShort, Movie, NotMovie };
MovieSignature movieSignature(QByteArrayView head);

class MovieFetcher : public QObject {
    Q_OBJECT
  public:
    explicit MovieFetcher(QObject* parent = nullptr);
    ~MovieFetcher() override;  // cancels a download still running, without emitting anything

    // Whether the text is meant as a web address (it names a scheme other than file:), as
    // opposed to a local path such as "C:\movie.swf" or "movies/a.swf".
    static bool isWebAddress(const QString& text);
    // Why the address cannot be fetched, or nothing when it can (http or https with a host).
    static std::optional<QString> webAddressProblem(const QUrl& url);
    // The same for an address as typed or written in a movie; one that is not a valid address
    // at all is named as written, with the part that is wrong where that can be told.
    static std::optional<QString> webAddressProblem(const QString& text);

    void setLimits(const MovieFetchLimits& limits) { limits_ = limits; }
    const MovieFetchLimits& limits() const { return limits_; }

    // Begins a download, cancelling any earlier one. A refused address ends in failed(), which is
    // emitted from the event loop like every other outcome, never from inside start().
    void start(const QUrl& url);
    void start(const QUrl& url, const FetchRequest& what);
    // Asked before each redirect is followed; a message refuses it and ends the download with
    // that message. A 301, 302 or 303 after a POST continues as a GET, as browsers do.
    using RedirectCheck = std::function<std::optional<QString>(const QUrl& target)>;
    void setRedirectCheck(RedirectCheck check) { redirectCheck_ = std::move(check); }
    // Stops the download without emitting anything further.
    void cancel();

    bool isRunning() const { return running_; }
    const QByteArray& bytes() const { return bytes_; }
    // The address the bytes came from, after redirects.
    const QUrl& currentUrl() const { return url_; }

  signals:
    // total is -1 while the length is unknown.
    void progress(qint64 received, qint64 total);
    // Every byte received so far. A receiver that keeps a copy makes the next append copy the
    // buffer, so keep one only as long as needed.
    void dataAvailable(const QByteArray& bytesSoFar);
    void finished(const QByteArray& bytes);
    void failed(const QString& message);

  private:
    void request(const QUrl& url);
    void onHeaders();
    void onReadyRead();
    void onFinished();
    void onTimeout();
    void followRedirect();
    void fail(const QString& message);
    void releaseReply();
    QString replyErrorMessage() const;

    QNetworkAccessManager* network_;
    QNetworkReply* reply_ = nullptr;
    MovieFetchLimits limits_;
    FetchRequest fetchRequest_;
    RedirectCheck redirectCheck_;
    QUrl url_;
    QList<QUrl> visited_;  // the addresses of this download, first to current
    QByteArray bytes_;
    qint64 declaredLength_ = -1;
    bool running_ = false;
    bool headersSeen_ = false;
    quint64 generation_ = 0;
    QString tlsProblem_;
    QTimer watchdog_;
};

}  // namespace control
