/*
 * Carries each load from an address to one final event. load() registers a job and resolves the
 * address, then startJob() fails it, reads a local file at once, fetches from the web, or first
 * asks withPolicy() about the host. When a redirect leads to a host whose policy is not known yet,
 * the fetch ends, withPolicy() is asked again, and a new fetch starts at the redirect's target.
 * The jobs_ map holds this together: fail() and complete() act only while the id is still in it.
 * Outcomes meet in push(), which queues them until takeEvents().
 */
#include "control/movie_loader.h"

#include "swf/loading/crossdomain_policy.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

namespace control {

namespace {

// Needs at least two characters before the colon, so "http:" counts as a scheme and the drive
// letter in "C:" does not.
bool hasScheme(const QString& text) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(text).hasMatch();
}

// Matches a letter, a colon and a slash of either kind: "C:\a.swf" and "C:/a.swf", but not
// "C:a.swf".
bool isDrivePath(const QString& text) {
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    return drive.match(text).hasMatch();
}

// Fills in the default port, so an http address without a port and the same host with port 80
// share one policy entry. The scheme stays in the key, so http and https on one host are judged
// separately.
QString policyKey(const QUrl& url) {
    const swf::loading::Address a = sandboxAddress(url);
    const int port = a.port >= 0 ? a.port : (a.scheme == "https" ? 443 : 80);
    return QString::fromStdString(a.scheme + "://" + a.host + ":" + std::to_string(port));
}

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// What a running load needs to go on or start over. The fetcher is null for a local file and while
// the first policy is awaited.
struct MovieLoader::Job {
    FetchRequest request;
    std::unique_ptr<MovieFetcher> fetcher;
    QUrl pendingRedirect;  // a redirect waiting for its host's policy
    // Counted here and not in the fetcher, because each restart makes a new fetcher.
    int policyRestarts = 0;
};

std::variant<MovieAddress, QString> movieAddress(const QString& pathOrUrl) {
    MovieAddress m;
    // Web addresses are recognised first; everything else is taken as a local path or a file:
    // address.
    if (MovieFetcher::isWebAddress(pathOrUrl)) {
        if (auto problem = MovieFetcher::webAddressProblem(pathOrUrl)) return *problem;
        const QUrl url(pathOrUrl.trimmed(), QUrl::StrictMode);
        m.url = url;
        m.origin = swf::loading::webOrigin(url.scheme().toStdString(), url.host().toStdString(),
                                           url.port(), url.path().toStdString());
        return m;
    }
    QString path = pathOrUrl;
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        path = QUrl(pathOrUrl.trimmed()).toLocalFile();
    // canonicalFilePath() resolves links and dot segments and gives an empty string when the file
    // does not exist, so this one call also serves as the existence check.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty()) return QStringLiteral("No such movie file: %1").arg(pathOrUrl);
    m.url = QUrl::fromLocalFile(canonical);
    m.origin = swf::loading::localOrigin(canonical.toStdString());
    return m;
}

// Puts a URL in the form the sandbox compares: scheme and host in lower case, port -1 when the
// address names none, and for a local file the file system path instead of the URL's path.
swf::loading::Address sandboxAddress(const QUrl& url) {
    swf::loading::Address a;
    a.scheme = url.scheme().toLower().toStdString();
    a.host = url.host().toLower().toStdString();
    a.port = url.port();
    a.path = (url.isLocalFile() ? url.toLocalFile() : url.path()).toStdString();
    return a;
}

MovieLoader::MovieLoader(MovieAddress movie, MovieFetchLimits limits, QObject* parent)
    : QObject(parent), movie_(std::move(movie)), limits_(limits) {}

// Defined here because jobs_ owns Job objects, and Job is complete only in this file.
MovieLoader::~MovieLoader() = default;

std::variant<QUrl, QString> MovieLoader::resolve(const QString& address) const {
    QString wanted = address.trimmed();
    if (wanted.isEmpty()) return QStringLiteral("An empty address names nothing to load.");
    // Tested before hasScheme() and before the backslashes are turned, so a drive path is refused
    // with its own message and not resolved as if it were relative.
    if (isDrivePath(wanted))
        return QStringLiteral("\"%1\" is a path on another system; it is not loaded.").arg(address);
    QUrl url;
    if (hasScheme(wanted)) {
        url = QUrl(wanted);
    } else {
        // Movies made on other systems write their relative paths with backslashes.
        wanted.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QUrl relative(wanted);
        // An invalid relative address leaves url empty, and an empty QUrl is not valid, so the
        // check below reports it.
        if (relative.isValid()) url = movie_.url.resolved(relative);
    }
    if (!url.isValid()) return QStringLiteral("\"%1\" is not a valid address.").arg(address);
    if (url.isLocalFile()) {
        // A file has no query: "data.xml?nocache=1" beside a local movie is data.xml.
        url.setQuery(QString());
        url.setFragment(QString());
    }
    return url;
}

// The job goes into jobs_ before the address is resolved, because fail() does nothing for an id it
// cannot find there. A bad address thus still gives the caller an id and a Failed event, already
// queued when load() returns.
int MovieLoader::load(const QString& address, const FetchRequest& request) {
    const int id = nextId_++;
    auto job = std::make_unique<Job>();
    job->request = request;
    jobs_[id] = std::move(job);
    auto resolved = resolve(address);
    if (auto* problem = std::get_if<QString>(&resolved)) {
        fail(id, *problem);
        return id;
    }
    startJob(id, std::get<QUrl>(resolved));
    return id;
}

// Also removes events already queued, so a load that has finished but was not yet taken disappears
// as well. An unknown id is harmless, since endJob() just returns false.
void MovieLoader::cancel(int id) {
    endJob(id);
    std::erase_if(events_, [id](const LoadEvent& e) { return e.id == id; });
}

QByteArray MovieLoader::received(int id) const {
    auto it = jobs_.find(id);
    if (it == jobs_.end() || !it->second->fetcher) return {};
    return it->second->fetcher->bytes();
}

// Acts on the sandbox's verdict. Refused ends the load, NeedsPolicy postpones it, and whatever is
// left is read from disk or fetched.
void MovieLoader::startJob(int id, const QUrl& url) {
    using swf::loading::Access;
    const swf::loading::Address target = sandboxAddress(url);
    const swf::loading::SandboxVerdict verdict = swf::loading::checkLoad(movie_.origin, target);
    if (verdict.access == Access::Refused) {
        fail(id, QStringLiteral("%1 is not loaded: %2")
                     .arg(url.toDisplayString(), text(verdict.reason)));
        return;
    }
    if (verdict.access == Access::NeedsPolicy) {
        withPolicy(url, [this, id, url](bool allowed) {
            // The answer may come much later, and the load may have been cancelled in the
            // meantime.
            if (!jobs_.count(id)) return;
            if (allowed) {
                fetch(id, url);
            } else {
                fail(id, QStringLiteral("%1 does not let movies from %2 load its data "
                                        "(its /crossdomain.xml does not allow it).")
                             .arg(url.host(), movie_.url.host()));
            }
        });
        return;
    }
    if (target.scheme == "file") {
        // Local files are read here in one go, under the same byte limit as web loads. They give
        // no Progress events, and their outcome is queued before load() returns.
        const swf::loading::LocalFile file = swf::loading::readLocalFile(
            movie_.origin, target.path, static_cast<std::size_t>(limits_.maxBytes));
        if (!file.ok) {
            fail(id, text(file.reason));
            return;
        }
        complete(id,
                 QByteArray(reinterpret_cast<const char*>(file.bytes.data()),
                            static_cast<qsizetype>(file.bytes.size())),
                 QUrl::fromLocalFile(QString::fromStdString(file.path)));
        return;
    }
    fetch(id, url);
}

// Starts the web request of a job, or restarts it at a redirect's target. The request kept in the
// job is used each time.
void MovieLoader::fetch(int id, const QUrl& url) {
    auto it = jobs_.find(id);
    if (it == jobs_.end()) return;
    Job& job = *it->second;
    // On a restart the old fetcher may still be inside its failed signal, so it is handed to the
    // event loop for deletion and not destroyed here.
    if (job.fetcher) job.fetcher.release()->deleteLater();
    job.fetcher = std::make_unique<MovieFetcher>();
    MovieFetcher* fetcher = job.fetcher.get();
    fetcher->setLimits(limits_);
    fetcher->setRedirectCheck(
        [this, id](const QUrl& target) { return redirectProblem(id, target); });
    // Only the newest event is updated in place. If loads 1 and 2 report in turn as 1, 2, 1, three
    // events are queued, which keeps the order across loads.
    connect(fetcher, &MovieFetcher::progress, this, [this, id](qint64 received, qint64 total) {
        // One progress event per load is enough between two takes.
        if (!events_.empty() && events_.back().id == id &&
            events_.back().type == LoadEvent::Type::Progress) {
            events_.back().loaded = received;
            events_.back().total = total;
            return;
        }
        LoadEvent e;
        e.id = id;
        e.type = LoadEvent::Type::Progress;
        e.loaded = received;
        e.total = total;
        push(std::move(e));
    });
    // Progress carries the bytes so far, for the loads played as they arrive (NetStream).
    connect(fetcher, &MovieFetcher::dataAvailable, this, [this, id](const QByteArray& bytes) {
        if (!events_.empty() && events_.back().id == id &&
            events_.back().type == LoadEvent::Type::Progress)
            events_.back().bytes = bytes;
    });
    // The fetcher is captured for its final address, which differs from url when redirects were
    // followed.
    connect(fetcher, &MovieFetcher::finished, this, [this, id, fetcher](const QByteArray& bytes) {
        complete(id, bytes, fetcher->currentUrl());
    });
    // A failure means one of two things: the request really failed, or redirectProblem() stopped
    // it to wait for a policy. A set pendingRedirect marks the second case, and the fetcher's
    // message is then not reported.
    connect(fetcher, &MovieFetcher::failed, this, [this, id](const QString& message) {
        auto found = jobs_.find(id);
        if (found == jobs_.end()) return;
        Job& j = *found->second;
        if (j.pendingRedirect.isEmpty()) {
            fail(id, message);
            return;
        }
        const QUrl target = j.pendingRedirect;
        // Cleared before the restart, or a real failure of the next request would be taken for
        // another waiting redirect.
        j.pendingRedirect.clear();
        // With maxRedirects at 5, five restarts are allowed and the sixth fails the load. This
        // ends chains that keep leading to hosts with unknown policies.
        if (++j.policyRestarts > limits_.maxRedirects) {
            fail(id,
                 QStringLiteral("%1 was redirected too many times.").arg(target.toDisplayString()));
            return;
        }
        withPolicy(target, [this, id, target](bool allowed) {
            if (!jobs_.count(id)) return;
            if (allowed)
                fetch(id, target);
            else
                fail(id, QStringLiteral("A redirect led to %1, which does not let movies from %2 "
                                        "load its data.")
                             .arg(target.host(), movie_.url.host()));
        });
    });
    fetcher->start(url, job.request);
}

// Returns nothing when the redirect may be followed, otherwise the text the fetcher is to stop
// with. It must answer at once, so it can use a policy that is already settled but cannot wait for
// one; in that case it records the target and lets the failed handler in fetch() continue.
std::optional<QString> MovieLoader::redirectProblem(int id, const QUrl& target) {
    using swf::loading::Access;
    const swf::loading::SandboxVerdict verdict =
        swf::loading::checkLoad(movie_.origin, sandboxAddress(target));
    if (verdict.access == Access::Allowed) return std::nullopt;
    if (verdict.access == Access::Refused)
        return QStringLiteral("A redirect to %1 is not followed: %2")
            .arg(target.toDisplayString(), text(verdict.reason));
    const auto policy = policies_.find(policyKey(target));
    if (policy != policies_.end() && policy->second.state == Policy::Allowed) return std::nullopt;
    if (policy != policies_.end() && policy->second.state == Policy::Denied)
        return QStringLiteral(
                   "A redirect led to %1, which does not let movies from %2 load its "
                   "data.")
            .arg(target.host(), movie_.url.host());
    // Ends this request; the load goes on at the target once its policy allows it.
    if (auto it = jobs_.find(id); it != jobs_.end()) it->second->pendingRedirect = target;
    return QStringLiteral("waiting for the policy of %1").arg(target.host());
}

// Calls then with the host's answer: immediately, before returning, when the policy is settled,
// otherwise from onPolicyArrived(). Callers must cope with both. An answer is kept as long as the
// loader lives, so a host is asked once per scheme and port.
void MovieLoader::withPolicy(const QUrl& url, std::function<void(bool)> then) {
    const QString key = policyKey(url);
    PolicyEntry& entry = policies_[key];
    if (entry.state != Policy::Pending) {
        then(entry.state == Policy::Allowed);
        return;
    }
    entry.waiting.push_back(std::move(then));
    // A pending entry with a fetcher is already being downloaded; this caller just joins the
    // waiting list. Two loads from one new host thus cause one policy request.
    if (entry.fetcher) return;
    QUrl policyUrl;
    policyUrl.setScheme(url.scheme().toLower());
    policyUrl.setHost(url.host());
    policyUrl.setPort(url.port());
    policyUrl.setPath(QStringLiteral("/crossdomain.xml"));
    entry.fetcher = std::make_unique<MovieFetcher>();
    MovieFetchLimits limits = limits_;
    limits.maxBytes = static_cast<qint64>(swf::loading::kMaxPolicyFileBytes);
    limits.maxRedirects = 0;  // a policy file speaks for its own host only
    entry.fetcher->setLimits(limits);
    entry.fetcher->setRedirectCheck([](const QUrl&) -> std::optional<QString> {
        return QStringLiteral("a policy file is not read through a redirect");
    });
    connect(entry.fetcher.get(), &MovieFetcher::finished, this,
            [this, key, policyUrl](const QByteArray& bytes) {
                onPolicyArrived(key, policyUrl, &bytes);
            });
    connect(entry.fetcher.get(), &MovieFetcher::failed, this,
            [this, key, policyUrl](const QString&) { onPolicyArrived(key, policyUrl, nullptr); });
    // Started last, when the waiting list, the limits and both connections are in place.
    entry.fetcher->start(policyUrl);
}

// Settles a policy. A null bytes means the download failed, which counts as a denial, as does a
// policy that does not allow the movie's origin.
void MovieLoader::onPolicyArrived(const QString& key, const QUrl& policyUrl,
                                  const QByteArray* bytes) {
    PolicyEntry& entry = policies_[key];
    bool allowed = false;
    if (bytes) {
        const auto policy = swf::loading::parseCrossDomainPolicy(
            std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
        allowed = swf::loading::policyAllows(
            policy, movie_.origin, policyUrl.scheme().toLower() == QLatin1String("https"));
    }
    // The state is set before the callbacks run, so one that asks withPolicy() about the same host
    // again gets the answer directly.
    entry.state = allowed ? Policy::Allowed : Policy::Denied;
    // This runs inside the fetcher's own signal, so its deletion has to wait for the event loop.
    if (entry.fetcher) entry.fetcher.release()->deleteLater();
    // The list is moved out first, so the loop below does not depend on the entry while callbacks
    // start or end loads.
    auto waiting = std::move(entry.waiting);
    entry.waiting.clear();
    for (auto& then : waiting) then(allowed);
}

// Announces only the step from an empty queue to a filled one: three events pushed in a row cause
// one eventsReady().
void MovieLoader::push(LoadEvent event) {
    const bool wasEmpty = events_.empty();
    events_.push_back(std::move(event));
    // Announced from the event loop, never from inside load() or a caller's take.
    if (wasEmpty)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The events may have been taken or cancelled before this queued call runs.
                if (!events_.empty()) emit eventsReady();
            },
            Qt::QueuedConnection);
}

// Removing the job is what limits a load to one final event: the first caller gets true, and a
// later fail() or complete() for the same id gets false and stops.
bool MovieLoader::endJob(int id) {
    auto it = jobs_.find(id);
    if (it == jobs_.end()) return false;
    // The fetcher may be the one emitting right now.
    if (it->second->fetcher) it->second->fetcher.release()->deleteLater();
    jobs_.erase(it);
    return true;
}

void MovieLoader::fail(int id, const QString& message) {
    if (!endJob(id)) return;
    LoadEvent e;
    e.id = id;
    e.type = LoadEvent::Type::Failed;
    e.message = message;
    push(std::move(e));
}

// Sets loaded and total both to the real size, even if the total was unknown while the bytes came
// in.
void MovieLoader::complete(int id, const QByteArray& bytes, const QUrl& url) {
    if (!endJob(id)) return;
    LoadEvent e;
    e.id = id;
    e.type = LoadEvent::Type::Completed;
    e.loaded = bytes.size();
    e.total = bytes.size();
    e.bytes = bytes;
    e.url = url;
    push(std::move(e));
}

std::vector<LoadEvent> MovieLoader::takeEvents() {
    std::vector<LoadEvent> out(std::make_move_iterator(events_.begin()),
                               std::make_move_iterator(events_.end()));
    // Moving the elements out leaves emptied ones behind. Without the clear they would be
    // delivered again, and push() would not announce new events.
    events_.clear();
    return out;
}

// Runs a nested event loop and looks every 10 ms whether the jobs are gone or the time is up, so
// it can overrun the limit slightly. Finished loads leave their events queued for takeEvents().
void MovieLoader::waitUntilIdle(std::chrono::milliseconds limit) {
    QDeadlineTimer deadline(limit);
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(10);
    connect(&tick, &QTimer::timeout, &loop, [&] {
        if (jobs_.empty() || deadline.hasExpired()) loop.quit();
    });
    tick.start();
    // Skips the loop when there is nothing to wait for, which saves the first tick.
    if (!jobs_.empty() && !deadline.hasExpired()) loop.exec();
}

}  // namespace control
