#pragma once

// The loads a movie asks for: other movies, images and data. Each address is resolved against
// the movie's own address and checked by the sandbox (swf/loading/sandbox.h): local files
// through readLocalFile, web addresses through the fetcher with the movie's limits, another web
// host only after its /crossdomain.xml allows the movie's host, and every redirect checked
// again. Outcomes never reach the program: they queue up as events for the movie's runtime to
// take once per frame, so a movie sees them at a frame boundary whatever the network does.

#include "control/movie_fetcher.h"
#include "swf/loading/movie_origin.h"
#include "swf/loading/sandbox.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <variant>
#include <vector>

namespace control {

// A movie's own address, and the origin the sandbox judges its loads by.
struct MovieAddress {
    QUrl url;  // a file URL (canonical path) or an http(s) address
    swf::loading::MovieOrigin origin;
};
// From a local path or a web address; a local path is made canonical (it must exist).
std::variant<MovieAddress, QString> movieAddress(const QString& pathOrUrl);
swf::loading::Address sandboxAddress(const QUrl& url);

struct LoadEvent {
    enum class Type { Progress, Completed, Failed };
    int id = 0;
    Type type = Type::Progress;
    qint64 loaded = 0;
    qint64 total = -1;  // -1 while unknown
    QByteArray bytes;   // Progress: what arrived so far; Completed: everything
    QUrl url;           // where the bytes came from, after redirects
    QString message;    // Failed: why
};

class MovieLoader : public QObject {
    Q_OBJECT
  public:
    MovieLoader(MovieAddress movie, MovieFetchLimits limits, QObject* parent = nullptr);
    ~MovieLoader() override;

    const MovieAddress& movie() const { return movie_; }

    // The address resolved against the movie's own one, or why it cannot be.
    std::variant<QUrl, QString> resolve(const QString& address) const;

    // Starts a load and returns its id (never 0). Every load ends with exactly one Completed or
    // Failed event, unless cancelled first.
    int load(const QString& address, const FetchRequest& request = {});
    void cancel(int id);
    // The bytes of a web load that have arrived so far (empty for other loads), so that a movie
    // can start playing before it is all in.
    QByteArray received(int id) const;

    // Events since the last call, in the order they happened.
    std::vector<LoadEvent> takeEvents();
    bool hasEvents() const { return !events_.empty(); }
    // Loads still running.
    int running() const { return static_cast<int>(jobs_.size()); }
    // Runs the event loop until no load is running or the time is up (for quelmar-render).
    void waitUntilIdle(std::chrono::milliseconds limit);

  signals:
    void eventsReady();

  private:
    struct Job;
    enum class Policy { Pending, Allowed, Denied };
    struct PolicyEntry {
        Policy state = Policy::Pending;
        std::unique_ptr<MovieFetcher> fetcher;
        std::vector<std::function<void(bool)>> waiting;
    };

    void startJob(int id, const QUrl& url);
    void fetch(int id, const QUrl& url);
    void withPolicy(const QUrl& url, std::function<void(bool)> then);
    void onPolicyArrived(const QString& key, const QUrl& policyUrl, const QByteArray* bytes);
    std::optional<QString> redirectProblem(int id, const QUrl& target);
    void push(LoadEvent event);
    bool endJob(int id);  // false when the load had ended already
    void fail(int id, const QString& message);
    void complete(int id, const QByteArray& bytes, const QUrl& url);

    MovieAddress movie_;
    MovieFetchLimits limits_;
    int nextId_ = 1;
    std::map<int, std::unique_ptr<Job>> jobs_;
    std::map<QString, PolicyEntry> policies_;  // by scheme://host:port
    std::deque<LoadEvent> events_;
};

}  // namespace control
