#pragma once

// A movie arriving from a web address: the bytes the fetcher delivers are decoded as they come,
// so that the movie can be played once its first frames are whole. Every download ends either
// complete or with one failure message.

#include "control/movie_fetcher.h"
#include "swf/format/movie.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace control {

class MovieDownload : public QObject {
    Q_OBJECT
  public:
    // Starts at once; the outcome comes through the signals, from the event loop.
    MovieDownload(const QUrl& url, const MovieFetchLimits& limits, QObject* parent = nullptr);
    ~MovieDownload() override;

    const QUrl& url() const { return url_; }
    qint64 received() const { return received_; }
    qint64 total() const { return total_; }  // -1 while unknown

    // The movie as far as it has arrived; null until its header is in. It grows as frames come.
    std::shared_ptr<const swf::Movie> movie() const { return movie_; }
    int framesLoaded() const;
    bool isComplete() const { return complete_; }
    bool hasFailed() const { return !failure_.isEmpty(); }
    const QString& failure() const { return failure_; }

  signals:
    void progressed(qint64 received, qint64 total);
    // More whole frames are in, or the movie is complete.
    void framesArrived();
    void failed(const QString& message);

  private:
    void onData(const QByteArray& bytesSoFar);
    void onFinished(const QByteArray& bytes);
    void fail(const QString& message);
    void failOutOfMemory();
    QString notAMovie(const QString& reason) const;

    QUrl url_;
    swf::ReadLimits readLimits_;
    MovieFetcher fetcher_;
    std::shared_ptr<swf::MovieStream> stream_;
    std::shared_ptr<const swf::Movie> movie_;
    qsizetype fed_ = 0;
    qint64 received_ = 0;
    qint64 total_ = -1;
    int framesSignalled_ = 0;
    bool complete_ = false;
    QString failure_;
};

}  // namespace control
