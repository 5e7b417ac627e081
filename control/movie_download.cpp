#include "control/movie_download.h"

#include "control/movie_file.h"

#include <new>
#include <span>

namespace control {

MovieDownload::MovieDownload(const QUrl& url, const MovieFetchLimits& limits, QObject* parent)
    : QObject(parent), url_(url), fetcher_(this) {
    readLimits_.maxFileSize = static_cast<std::size_t>(limits.maxBytes);
    readLimits_.maxMovieMemory = limits.maxMovieMemory;
    stream_ = std::make_shared<swf::MovieStream>(readLimits_);
    fetcher_.setLimits(limits);
    connect(&fetcher_, &MovieFetcher::progress, this, [this](qint64 received, qint64 total) {
        received_ = received;
        total_ = total;
        emit progressed(received, total);
    });
    connect(&fetcher_, &MovieFetcher::dataAvailable, this, &MovieDownload::onData);
    connect(&fetcher_, &MovieFetcher::finished, this, &MovieDownload::onFinished);
    connect(&fetcher_, &MovieFetcher::failed, this, &MovieDownload::fail);
    fetcher_.start(url);
}

MovieDownload::~MovieDownload() = default;

int MovieDownload::framesLoaded() const {
    return stream_->headerReady() ? static_cast<int>(stream_->framesLoaded()) : 0;
}

QString MovieDownload::notAMovie(const QString& reason) const {
    return QStringLiteral("The file at %1 is not a Flash movie (%2).")
        .arg(url_.toDisplayString(), reason);
}

void MovieDownload::onData(const QByteArray& bytesSoFar) {
    if (hasFailed() || complete_) return;
    if (fed_ == 0) {
        const MovieSignature signature = movieSignature(bytesSoFar);
        if (signature == MovieSignature::TooShort) return;
        if (signature == MovieSignature::NotMovie) {
            fail(notAMovie("no FWS, CWS or ZWS signature"));
            return;
        }
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytesSoFar.constData());
    try {
        stream_->feed(std::span(data + fed_, static_cast<std::size_t>(bytesSoFar.size() - fed_)));
    } catch (const swf::FormatError& e) {
        fail(notAMovie(notAMovieReason(e)));
        return;
    } catch (const std::bad_alloc&) {
        failOutOfMemory();
        return;
    }
    fed_ = bytesSoFar.size();
    if (stream_->done() && stream_->framesLoaded() == 0 && stream_->movie().outOfMemory) {
        failOutOfMemory();  // not one frame fits: nothing to play
        return;
    }
    if (!movie_ && stream_->headerReady())
        movie_ = std::shared_ptr<const swf::Movie>(stream_, &stream_->movie());
    if (framesLoaded() > framesSignalled_ || (stream_->done() && !complete_)) {
        framesSignalled_ = framesLoaded();
        complete_ = stream_->done();
        emit framesArrived();
    }
}

void MovieDownload::onFinished(const QByteArray& bytes) {
    if (hasFailed() || complete_) return;
    if (bytes.size() > fed_) onData(bytes);
    if (hasFailed() || complete_) return;
    if (!stream_->headerReady()) {
        fail(notAMovie(fed_ == 0 ? "it is too short" : "the header is cut short"));
        return;
    }
    try {
        stream_->finish();
    } catch (const std::bad_alloc&) {
        failOutOfMemory();
        return;
    }
    if (stream_->framesLoaded() == 0 && stream_->movie().outOfMemory) {
        failOutOfMemory();
        return;
    }
    framesSignalled_ = framesLoaded();
    complete_ = true;
    emit framesArrived();
}

void MovieDownload::failOutOfMemory() {
    // What the stream built goes now, not when the download is deleted; a player still holding
    // the movie lets go of it when it hears of the failure.
    movie_.reset();
    stream_ = std::make_shared<swf::MovieStream>(readLimits_);
    fail(movieMemoryMessage());
}

void MovieDownload::fail(const QString& message) {
    if (hasFailed()) return;
    failure_ = message;
    fetcher_.cancel();
    emit failed(message);
}

}  // namespace control
