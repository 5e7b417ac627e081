/*
 * Records what one download reports and builds movies of a chosen size. The recorder's constructor
 * connects handlers that store each signal in public fields for a test to read, and waitForEnd
 * runs the event loop until finished or failure is filled.
 */
#include "fetch_test_support.h"

#include "swf_writer.h"

#include <QTest>

namespace control::testing {

FetchRecorder::FetchRecorder(MovieFetcher& fetcher) {
    QObject::connect(
        &fetcher, &MovieFetcher::progress, &context_,
        [this](qint64 received, qint64 total) { progress.emplace_back(received, total); });
    QObject::connect(&fetcher, &MovieFetcher::dataAvailable, &context_,
                     [this, &fetcher](const QByteArray& bytes) {
                         if (deliveries.empty()) firstDelivery = bytes;
                         // Each delivery must be strictly longer than the last and start with it:
                         // 100 bytes followed by the same 100 clears the flag, and so does an
                         // empty first delivery, since 0 <= 0.
                         if (bytes.size() <= last_.size() || !bytes.startsWith(last_))
                             deliveriesExtend = false;
                         deliveredWhileRunning = deliveredWhileRunning || fetcher.isRunning();
                         deliveries.push_back(bytes.size());
                         last_ = bytes;
                     });
    QObject::connect(&fetcher, &MovieFetcher::finished, &context_, [this](const QByteArray& bytes) {
        finished = bytes;
        ++endings;
    });
    QObject::connect(&fetcher, &MovieFetcher::failed, &context_, [this](const QString& message) {
        failure = message;
        ++endings;
    });
}

bool FetchRecorder::waitForEnd(int milliseconds) {
    return QTest::qWaitFor([this] { return ended(); }, milliseconds);
}

QByteArray testMovie(int approximateBytes) {
    using namespace swf::testing;
    // Sets 40 bytes aside for the rest of the movie, so 1000 gives 960 letters; smaller requests
    // clamp to none instead of wrapping to a huge size_t.
    Bytes padding(static_cast<std::size_t>(std::max(0, approximateBytes - 40)), 'm');
    padding.push_back(0);
    Bytes movie = MovieBuilder()
                      .background(10, 20, 30)
                      .tag(77, padding, true)
                      .showFrame()
                      .showFrame()
                      .build();
    return QByteArray(reinterpret_cast<const char*>(movie.data()),
                      static_cast<qsizetype>(movie.size()));
}

}  // namespace control::testing
