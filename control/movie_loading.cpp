#include "control/movie_loading.h"

#include "swf/script/script_engine.h"

#include <QString>

namespace control {

MovieLoading::MovieLoading(const QString& moviePathOrUrl, MovieLoadingOptions options)
    : options_(std::move(options)) {
    store_ = makeSharedObjectStore(options_.sharedObjects, options_.keepAcrossRuns);
    auto address = movieAddress(moviePathOrUrl);
    if (auto* movie = std::get_if<MovieAddress>(&address)) {
        loader_ = std::make_unique<MovieLoader>(*movie, options_.limits);
        host_ = std::make_unique<MovieLoadingHost>(*loader_, store_.get(), *options_.requests);
    }
}

MovieLoading::~MovieLoading() = default;

void MovieLoading::attach(swf::script::ScriptEngine& engine) {
    if (!host_) return;
    engine_ = &engine;
    scripts_ = std::make_unique<swf::loading::ScriptLoading>(engine.vm(), *host_);
    scripts_->variablesArrived = [&engine](swf::script::Object* clip) {
        engine.variablesArrived(clip);
    };
}

void MovieLoading::getUrl(std::string_view url, std::string_view target, int method,
                          bool loadTarget, bool loadVariables) {
    const QString address = QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size()));
    const QString where = QString::fromUtf8(target.data(), static_cast<qsizetype>(target.size()));
    if (loadVariables) {
        if (!scripts_ || !engine_) return;
        swf::script::Vm& vm = engine_->vm();
        swf::script::Object* clip = vm.resolvePath(vm.level(0), target);
        scripts_->loadVariables(clip, std::string(url),
                                method == 1   ? "GET"
                                : method == 2 ? "POST"
                                              : "");
        return;
    }
    LinkRequest link;
    link.address = address;
    link.target = where;
    link.method = method == 1 ? LinkMethod::Get : method == 2 ? LinkMethod::Post : LinkMethod::None;
    const LinkDecision d = decideLink(link, loader_ ? loader_->movie().url : QUrl());
    // A movie loaded into a level or clip (loadMovie, getURL to _levelN) is not played yet:
    // the player keeps one movie.
    if (loadTarget || d.kind != LinkDecision::Kind::AskToOpen) return;
    if (options_.requests) options_.requests->openLink(d.url, where);
}

void MovieLoading::fsCommand(std::string_view command, std::string_view arguments) {
    if (!options_.requests) return;
    options_.requests->fsCommand(parseFsCommand(
        QString::fromUtf8(command.data(), static_cast<qsizetype>(command.size())),
        QString::fromUtf8(arguments.data(), static_cast<qsizetype>(arguments.size()))));
}

void MovieLoading::pump() {
    if (host_ && scripts_) host_->pump(*scripts_);
}

void MovieLoading::waitForLoads(std::chrono::milliseconds limit) {
    if (loader_ && loader_->running() > 0) loader_->waitUntilIdle(limit);
}

void MovieLoading::close() {
    if (scripts_) scripts_->flushAll();
}

void MovieLoading::clearSavedData() {
    if (scripts_) scripts_->clearAll();
    if (loader_ && store_) store_->clearOrigin(swf::loading::originKey(loader_->movie().origin));
}

void MovieLoading::detach() {
    scripts_.reset();
    engine_ = nullptr;
}

}  // namespace control
