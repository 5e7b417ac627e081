#pragma once

// What the fetcher tests share: a recorder of everything a download reports, and test movies.

#include "control/movie_fetcher.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace control::testing {

// Records a fetcher's signals while it lives and checks on the way that every delivery of bytes
// extends the previous one.
class FetchRecorder {
  public:
    explicit FetchRecorder(MovieFetcher& fetcher);

    // Spins the event loop until the download ends; false if it did not within the time.
    bool waitForEnd(int milliseconds = 10000);
    bool ended() const { return finished.has_value() || failure.has_value(); }

    std::vector<std::pair<qint64, qint64>> progress;
    std::vector<qsizetype> deliveries;  // sizes passed to dataAvailable
    QByteArray firstDelivery;
    bool deliveriesExtend = true;
    bool deliveredWhileRunning = false;
    std::optional<QByteArray> finished;
    std::optional<QString> failure;
    int endings = 0;

  private:
    QByteArray last_;
    QObject context_;  // ends the connections with the recorder
};

// A real movie of about the given size, padded with a metadata tag.
QByteArray testMovie(int approximateBytes);

}  // namespace control::testing
