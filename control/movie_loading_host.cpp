/*
 * Carries the script classes' data loads to the loader and their links to the user. startDataLoad
 * notes the id of each load in dataLoads_, and pump uses that set to tell these loads' events from
 * the rest, which it hands back to the caller. An id leaves the set when its load ends or is
 * cancelled.
 */
#include "control/movie_loading_host.h"

namespace control {

namespace {

QByteArray bytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

int MovieLoadingHost::startDataLoad(const swf::loading::DataRequest& request) {
    FetchRequest fetch;
    // Any method other than exactly "POST" is fetched as GET; sendToWindow leans the other way and
    // takes anything but "GET" as POST.
    fetch.method = request.method == "POST" ? "POST" : "GET";
    fetch.body = bytes(request.body);
    fetch.contentType = bytes(request.contentType);
    for (const auto& [name, value] : request.headers)
        fetch.headers.append({bytes(name), bytes(value)});
    const int id = loader_.load(QString::fromStdString(request.url), fetch);
    dataLoads_.insert(id);
    return id;
}

void MovieLoadingHost::cancelLoad(int id) {
    // With the id gone, an event that still turns up for it is handed back by pump instead of
    // reaching the scripts.
    dataLoads_.erase(id);
    loader_.cancel(id);
}

void MovieLoadingHost::sendToWindow(const std::string& url, const std::string& target,
                                    const std::string& method, const std::string& body) {
    LinkRequest link;
    link.address = QString::fromStdString(url);
    link.target = QString::fromStdString(target);
    link.method = method == "GET" ? LinkMethod::Get : LinkMethod::Post;
    link.variables = swf::loading::decodeUrlVariables(body);
    const LinkDecision d = decideLink(link, loader_.movie().url);
    if (d.kind == LinkDecision::Kind::AskToOpen) requests_.openLink(d.url, link.target);
}

std::vector<LoadEvent> MovieLoadingHost::pump(swf::loading::ScriptLoading& loading) {
    std::vector<LoadEvent> others;
    for (LoadEvent& e : loader_.takeEvents()) {
        if (!dataLoads_.count(e.id)) {
            others.push_back(std::move(e));
            continue;
        }
        if (e.type == LoadEvent::Type::Progress) {
            loading.progress(e.id, e.loaded, e.total);
            continue;
        }
        // The id goes before deliver, so whatever deliver sets off finds this load already over.
        dataLoads_.erase(e.id);
        swf::loading::DataOutcome outcome;
        outcome.ok = e.type == LoadEvent::Type::Completed;
        outcome.bytes = e.bytes.toStdString();
        outcome.message = e.message.toStdString();
        loading.deliver(e.id, outcome);
    }
    return others;
}

std::unique_ptr<swf::loading::SharedObjectStore> makeSharedObjectStore(
    const std::optional<std::filesystem::path>& folder, bool keepAcrossRuns) {
    std::optional<std::filesystem::path> where = folder;
    // A given folder wins even when keepAcrossRuns is false; the flag only decides whether the
    // default folder is looked up.
    if (!where && keepAcrossRuns) where = swf::loading::defaultSharedObjectFolder();
    if (where) return std::make_unique<swf::loading::FolderSharedObjectStore>(*where);
    return std::make_unique<swf::loading::MemorySharedObjectStore>();
}

}  // namespace control
