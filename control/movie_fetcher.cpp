#include "control/movie_fetcher.h"

#include "control/movie_fetch_size.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <algorithm>

#if QT_CONFIG(ssl)
#include <QSslError>
#endif

namespace control {

namespace {

constexpr qint64 kLargestReservation = qint64{32} * 1024 * 1024;

QString secondsText(std::chrono::milliseconds ms) {
    return QString::number(static_cast<double>(ms.count()) / 1000.0, 'g', 3);
}

QString hostText(const QUrl& url) {
    return url.port() >= 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
}

QString addressText(const QUrl& url) {
    return url.toDisplayString();
}

}  // namespace

MovieSignature movieSignature(QByteArrayView head) {
    if (head.size() < 3) return MovieSignature::TooShort;
    char first = head[0];
    bool known = (first == 'F' || first == 'C' || first == 'Z') && head[1] == 'W' && head[2] == 'S';
    return known ? MovieSignature::Movie : MovieSignature::NotMovie;
}

MovieFetcher::MovieFetcher(QObject* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this)) {
    // Redirects are followed here rather than by Qt so that loops get their own message.
    network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    watchdog_.setSingleShot(true);
    connect(&watchdog_, &QTimer::timeout, this, &MovieFetcher::onTimeout);
}

MovieFetcher::~MovieFetcher() {
    cancel();
}

bool MovieFetcher::isWebAddress(const QString& text) {
    // A scheme of two or more letters followed by ':' - one letter is a drive ("C:\...").
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    QString trimmed = text.trimmed();
    return scheme.match(trimmed).hasMatch() &&
           !trimmed.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

std::optional<QString> MovieFetcher::webAddressProblem(const QUrl& url) {
    if (!url.isValid()) return QStringLiteral("The address is not a valid web address.");
    QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QStringLiteral(
                   "The address \"%1\" uses the %2: scheme; only http and https addresses "
                   "can be loaded.")
            .arg(addressText(url), scheme.isEmpty() ? QStringLiteral("empty") : scheme);
    if (url.host().isEmpty())
        return QStringLiteral("The address \"%1\" names no host.").arg(addressText(url));
    return std::nullopt;
}

std::optional<QString> MovieFetcher::webAddressProblem(const QString& text) {
    const QString trimmed = text.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    if (url.isValid()) return webAddressProblem(url);
    // Qt's own reason is written for programmers; the part at fault is found here instead.
    static const QRegularExpression authority(
        QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://(?:[^/?#@]*@)?(\\[[^\\]]*\\]|[^/?#:]*)"
                       "(?::([^/?#]*))?"));
    const QRegularExpressionMatch parts = authority.match(trimmed);
    const QString shown = trimmed.size() > 200 ? trimmed.left(200) + QChar(0x2026) : trimmed;
    if (parts.hasMatch()) {
        const QString port = parts.captured(2);
        const bool digits =
            std::all_of(port.begin(), port.end(), [](QChar c) { return c >= '0' && c <= '9'; });
        if (!port.isEmpty() && (!digits || port.size() > 5 || port.toUInt() > 65535))
            return QStringLiteral("The address \"%1\" has an invalid port.").arg(shown);
        if (!QUrl(QStringLiteral("http://") + parts.captured(1), QUrl::StrictMode).isValid())
            return QStringLiteral("The address \"%1\" has an invalid host name.").arg(shown);
    }
    return QStringLiteral("The address \"%1\" is not a valid web address.").arg(shown);
}

void MovieFetcher::start(const QUrl& url) {
    start(url, FetchRequest());
}

void MovieFetcher::start(const QUrl& url, const FetchRequest& what) {
    cancel();
    fetchRequest_ = what;
    running_ = true;
    url_ = url;
    visited_ = {url};
    if (auto problem = webAddressProblem(url)) {
        quint64 generation = generation_;
        QMetaObject::invokeMethod(
            this,
            [this, generation, message = *problem] {
                if (running_ && generation == generation_) fail(message);
            },
            Qt::QueuedConnection);
        return;
    }
    request(url);
}

void MovieFetcher::cancel() {
    ++generation_;
    running_ = false;
    watchdog_.stop();
    releaseReply();
    bytes_.clear();
}

void MovieFetcher::request(const QUrl& url) {
    url_ = url;
    bytes_.clear();
    declaredLength_ = -1;
    headersSeen_ = false;
    tlsProblem_.clear();

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Quelmar"));
    // Movies are compressed already; asking for the bytes as stored keeps Content-Length true
    // for the size cap and the progress bar, and leaves no decompression bomb to defuse.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    for (const auto& [name, value] : fetchRequest_.headers) request.setRawHeader(name, value);
    if (fetchRequest_.method == "POST") {
        request.setHeader(QNetworkRequest::ContentTypeHeader, fetchRequest_.contentType);
        reply_ = network_->post(request, fetchRequest_.body);
    } else {
        reply_ = network_->get(request);
    }
    connect(reply_, &QNetworkReply::metaDataChanged, this, &MovieFetcher::onHeaders);
    connect(reply_, &QNetworkReply::readyRead, this, &MovieFetcher::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &MovieFetcher::onFinished);
#if QT_CONFIG(ssl)
    connect(reply_, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
        if (!errors.isEmpty()) tlsProblem_ = errors.first().errorString();
    });
#endif
    watchdog_.start(limits_.connectTimeout);
}

void MovieFetcher::onHeaders() {
    if (headersSeen_ || !reply_) return;
    QVariant statusAttribute = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid()) return;  // no answer yet; finished() tells why
    headersSeen_ = true;
    watchdog_.start(limits_.stallTimeout);

    int status = statusAttribute.toInt();
    if (status >= 300 && status < 400 &&
        reply_->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid()) {
        followRedirect();
        return;
    }
    if (status < 200 || status >= 300) {
        QString reason =
            reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
        fail(QStringLiteral("The server answered \"%1%2\" for %3.")
                 .arg(status)
                 .arg(reason.isEmpty() ? QString() : QLatin1Char(' ') + reason, addressText(url_)));
        return;
    }
    QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) {
        declaredLength_ = length.toLongLong();
        if (declaredLength_ > limits_.maxBytes) {
            fail(QStringLiteral("The movie at %1 is %2, more than the limit of %3.")
                     .arg(addressText(url_), byteSizeText(declaredLength_),
                          byteSizeText(limits_.maxBytes)));
            return;
        }
        // A server can declare a length it never sends; reserve no more than a large movie.
        bytes_.reserve(std::min(declaredLength_, kLargestReservation));
    }
    emit progress(0, declaredLength_);
}

void MovieFetcher::onReadyRead() {
    if (!reply_) return;
    if (!headersSeen_) {
        onHeaders();
        if (!reply_ || !headersSeen_) return;
    }
    // Read what is buffered, and at most one byte past the cap: enough to know it is too large.
    const qint64 room = limits_.maxBytes - bytes_.size();
    const qint64 wanted = std::min(room + 1, reply_->bytesAvailable());
    if (wanted <= 0) return;
    QByteArray chunk = reply_->read(wanted);
    if (chunk.isEmpty()) return;
    watchdog_.start(limits_.stallTimeout);
    if (chunk.size() > room) {
        fail(QStringLiteral("The movie at %1 is larger than the limit of %2; loading stopped.")
                 .arg(addressText(url_), byteSizeText(limits_.maxBytes)));
        return;
    }
    bytes_.append(chunk);

    // A receiver may cancel or restart from inside a signal; stop if it did.
    quint64 generation = generation_;
    emit progress(bytes_.size(), declaredLength_);
    if (generation != generation_) return;
    emit dataAvailable(bytes_);
}

void MovieFetcher::onFinished() {
    // The steps below emit signals; a receiver may cancel or restart, which ends this reply.
    const QNetworkReply* reply = reply_;
    auto current = [&] { return reply_ == reply; };
    if (!headersSeen_) onHeaders();
    if (!current()) return;
    onReadyRead();  // whatever arrived with the end of the reply
    if (!current()) return;

    if (reply_->error() != QNetworkReply::NoError) {
        fail(replyErrorMessage());
        return;
    }
    if (!headersSeen_) {
        fail(QStringLiteral("The server at %1 sent no answer.").arg(hostText(url_)));
        return;
    }
    if (declaredLength_ >= 0 && bytes_.size() < declaredLength_) {
        fail(QStringLiteral("The connection to %1 was cut after %2 of %3.")
                 .arg(hostText(url_), byteSizeText(bytes_.size()), byteSizeText(declaredLength_)));
        return;
    }
    watchdog_.stop();
    releaseReply();
    running_ = false;
    QByteArray all = bytes_;
    emit finished(all);
}

void MovieFetcher::onTimeout() {
    if (!running_) return;
    if (!headersSeen_) {
        fail(QStringLiteral("The server at %1 did not answer within %2 seconds.")
                 .arg(hostText(url_), secondsText(limits_.connectTimeout)));
    } else {
        fail(QStringLiteral("The download from %1 stalled: nothing arrived for %2 seconds "
                            "after %3.")
                 .arg(hostText(url_), secondsText(limits_.stallTimeout),
                      byteSizeText(bytes_.size())));
    }
}

void MovieFetcher::followRedirect() {
    QUrl target =
        url_.resolved(reply_->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
    if (auto problem = webAddressProblem(target)) {
        fail(QStringLiteral("%1 redirects to an address that cannot be loaded. %2")
                 .arg(addressText(url_), *problem));
        return;
    }
    if (visited_.contains(target)) {
        fail(QStringLiteral("%1 redirects in a loop back to %2.")
                 .arg(addressText(url_), addressText(target)));
        return;
    }
    if (visited_.size() > limits_.maxRedirects) {
        fail(QStringLiteral("%1 was redirected more than %2 times.")
                 .arg(addressText(visited_.first()), QString::number(limits_.maxRedirects)));
        return;
    }
    if (redirectCheck_) {
        if (auto refused = redirectCheck_(target)) {
            fail(*refused);
            return;
        }
    }
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 307 && status != 308) {
        fetchRequest_.method = "GET";
        fetchRequest_.body.clear();
    }
    visited_.append(target);
    releaseReply();
    request(target);
}

QString MovieFetcher::replyErrorMessage() const {
    const QString host = hostText(url_);
    switch (reply_->error()) {
        case QNetworkReply::ConnectionRefusedError:
            return QStringLiteral("The server at %1 refused the connection.").arg(host);
        case QNetworkReply::HostNotFoundError:
            return QStringLiteral("The host \"%1\" could not be found.").arg(url_.host());
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::ProtocolFailure:
            if (declaredLength_ >= 0)
                return QStringLiteral("The connection to %1 was cut after %2 of %3.")
                    .arg(host, byteSizeText(bytes_.size()), byteSizeText(declaredLength_));
            return QStringLiteral("The connection to %1 was cut after %2.")
                .arg(host, byteSizeText(bytes_.size()));
        case QNetworkReply::SslHandshakeFailedError:
            return QStringLiteral("The secure connection to %1 failed: %2")
                .arg(host, tlsProblem_.isEmpty() ? reply_->errorString() : tlsProblem_);
        default:
            return QStringLiteral("Loading %1 failed: %2")
                .arg(addressText(url_), reply_->errorString());
    }
}

void MovieFetcher::fail(const QString& message) {
    watchdog_.stop();
    releaseReply();
    bytes_.clear();
    running_ = false;
    ++generation_;
    emit failed(message);
}

void MovieFetcher::releaseReply() {
    if (!reply_) return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    // Disconnect first: abort() reports synchronously and nothing of it should reach us. A reply
    // that already holds an error (an error status) must not be aborted a second time; deleting
    // it ends its transfer.
    reply->disconnect(this);
    if (!reply->isFinished() && reply->error() == QNetworkReply::NoError) reply->abort();
    reply->deleteLater();
}

}  // namespace control
