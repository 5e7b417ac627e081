/*
 * Connects a script engine's requests for movies, variables, sounds, video and links to one
 * MovieLoader. The constructor sets up what belongs to the movie, attach() adds what belongs to an
 * engine, and detach() drops the latter again while the loader stays. getUrl() sorts requests into
 * variable loads, movie loads and links, and pump() passes the queued load events along a chain of
 * takers. If the movie's address cannot be resolved, the loader and its companions stay null, and
 * the methods test for that and do little or nothing.
 */
#include "control/movie_loading.h"

#include "swf/loading/script_classes.h"
#include "swf/player/movie_clip.h"
#include "swf/script/clip_ref.h"
#include "swf/script/script_engine.h"

#include <QRegularExpression>

#include <QString>

namespace control {

// The store is made even when the address fails; the loader, host_ and movies_ are not, and
// attach() then returns at once.
MovieLoading::MovieLoading(const QString& moviePathOrUrl, MovieLoadingOptions options)
    : options_(std::move(options)) {
    store_ = makeSharedObjectStore(options_.sharedObjects, options_.keepAcrossRuns);
    auto address = movieAddress(moviePathOrUrl);
    if (auto* movie = std::get_if<MovieAddress>(&address)) {
        loader_ = std::make_unique<MovieLoader>(*movie, options_.limits);
        host_ = std::make_unique<MovieLoadingHost>(*loader_, store_.get(), *options_.requests);
        movies_ = std::make_unique<MovieLoads>(*loader_);
    }
}

MovieLoading::~MovieLoading() = default;

// Builds the parts tied to one engine. They keep references to it, so detach() has to run while
// the engine still exists.
void MovieLoading::attach(swf::script::ScriptEngine& engine) {
    if (!host_) return;
    engine_ = &engine;
    scripts_ = std::make_unique<swf::loading::ScriptLoading>(engine.vm(), *host_);
    scripts_->variablesArrived = [&engine](swf::script::Object* clip) {
        engine.variablesArrived(clip);
    };
    MovieLoadingHost::MovieCalls calls;
    // Returns 0 when the target names no level or clip, and no load is started.
    calls.start = [this](const std::string& url, const std::string& target) -> int {
        const std::optional<MovieTarget> into = movies_ ? movieTarget(target) : std::nullopt;
        if (!into) return 0;
        // The callback has to report an id that is known only once load() has returned, so both
        // share this int, which is filled in afterwards.
        auto id = std::make_shared<int>(0);
        *id = movies_->load(QString::fromStdString(url), *into, [this, id](const MovieLoadNews& n) {
            using News = swf::loading::ScriptLoading::MovieNews;
            // Indexed by the integer value of n.kind, so the entries must stay in the order of
            // that enum's values.
            static constexpr News kNews[] = {News::Started, News::Progress, News::Completed,
                                             News::Initialized, News::Failed};
            // News that comes after detach() finds scripts_ empty and is dropped.
            if (scripts_)
                scripts_->movieNews(*id, kNews[static_cast<int>(n.kind)], n.loaded, n.total);
        });
        return *id;
    };
    calls.unload = [this](const std::string& target) {
        if (const auto into = movies_ ? movieTarget(target) : std::nullopt) movies_->unload(*into);
    };
    // Asks first for a load into the target. When movies_ has no figure for it, shown by a
    // negative count, the clip now in that place reports its own bytes. {0, -1} means nothing is
    // there and the total is unknown.
    calls.progress = [this](const std::string& target) -> std::pair<std::int64_t, std::int64_t> {
        const std::optional<MovieTarget> into = movies_ ? movieTarget(target) : std::nullopt;
        if (!into) return {0, -1};
        if (const auto [loaded, total] = movies_->progressOf(*into); loaded >= 0)
            return {loaded, total};
        swf::Player* player = engine_ ? engine_->player() : nullptr;
        swf::DisplayObject* o = !player            ? nullptr
                                : into->level >= 0 ? player->level(into->level)
                                                   : player->find(into->clip);
        if (!o || !o->clip()) return {0, -1};
        return {o->clip()->bytesLoaded(), o->clip()->bytesTotal()};
    };
    host_->setMovieCalls(std::move(calls));
    streams_ = std::make_unique<MovieStreams>(*loader_);
    soundFiles_ = std::make_unique<MovieSoundFiles>(*loader_);
    // The engine gets a plain pointer here, while this object keeps ownership; detach() takes the
    // pointer back before the object goes.
    engine.sounds().setFileLoader(soundFiles_.get());
    video_ = std::make_unique<swf::video::ScriptVideo>(engine.vm(), *streams_);
}

// Method 1 is GET, 2 is POST, and anything else sends no variables. A variable load is handled
// first, whatever loadTarget says.
void MovieLoading::getUrl(std::string_view url, std::string_view target, int method,
                          bool loadTarget, bool loadVariables) {
    const QString address = QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size()));
    const QString where = QString::fromUtf8(target.data(), static_cast<qsizetype>(target.size()));
    // With GET or POST, the variables of the timeline that asked go along.
    swf::script::Object* caller = engine_ ? engine_->vm().urlCaller() : nullptr;
    if (loadVariables) {
        if (!scripts_ || !engine_) return;
        swf::script::Vm& vm = engine_->vm();
        // The target path is resolved from level 0, as movieTarget() does for clips.
        swf::script::Object* clip = vm.resolvePath(vm.level(0), target);
        scripts_->loadVariables(clip, std::string(url),
                                method == 1   ? "GET"
                                : method == 2 ? "POST"
                                              : "",
                                caller);
        return;
    }
    LinkRequest link;
    link.address = address;
    link.target = where;
    link.method = method == 1 ? LinkMethod::Get : method == 2 ? LinkMethod::Post : LinkMethod::None;
    if (link.method != LinkMethod::None && caller)
        link.variables = swf::loading::variablesOf(engine_->vm(), caller);
    const LinkDecision d = decideLink(link, loader_ ? loader_->movie().url : QUrl());
    // loadTarget overrides the decision, so such a request becomes a movie load even when
    // decideLink() would have ignored the address or asked the user.
    if (loadTarget || d.kind == LinkDecision::Kind::LoadMovie) {
        // loadMovie, loadMovieNum and getURL into a level or clip; an empty address unloads.
        if (!movies_) return;
        const std::optional<MovieTarget> into = movieTarget(target);
        if (!into) return;
        if (address.trimmed().isEmpty()) {
            movies_->unload(*into);
            return;
        }
        QString from = address;
        FetchRequest request;
        // Without variables the request stays at its defaults, even when POST was asked for.
        if (!link.variables.empty()) {
            const QByteArray body =
                QByteArray::fromStdString(swf::loading::encodeUrlVariables(link.variables));
            if (link.method == LinkMethod::Get) {
                // With x=1 to send, "a.swf" becomes "a.swf?x=1" and "a.swf?v=2" becomes
                // "a.swf?v=2&x=1".
                from += (from.contains(u'?') ? u'&' : u'?') + QString::fromLatin1(body);
            } else {
                request.method = "POST";
                request.body = body;
            }
        }
        // The empty braces mean no news callback, unlike the loads started through calls.start.
        movies_->load(from, *into, {}, request);
        return;
    }
    if (d.kind != LinkDecision::Kind::AskToOpen) return;
    if (options_.requests) options_.requests->openLink(d.url, where);
}

// Finds the place a movie is to be loaded into. A "_level" name is read as text, so the level need
// not hold anything yet and no engine is needed; any other target must lead to an existing sprite.
std::optional<MovieTarget> MovieLoading::movieTarget(std::string_view target) {
    const QString t =
        QString::fromUtf8(target.data(), static_cast<qsizetype>(target.size())).trimmed();
    static const QRegularExpression level(QStringLiteral("^_level(\\d+)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (const auto m = level.match(t); m.hasMatch()) {
        bool ok = false;
        const int n = m.captured(1).toInt(&ok);
        // ok is false when the number does not fit an int, as in "_level99999999999".
        if (!ok || n > swf::kMaxLevel) return std::nullopt;
        MovieTarget into;
        into.level = n;
        return into;
    }
    if (!engine_) return std::nullopt;
    swf::script::Vm& vm = engine_->vm();
    swf::script::Object* found = vm.resolvePath(vm.level(0), target);
    auto* clip = found ? found->asClip() : nullptr;
    if (!clip) return std::nullopt;
    swf::DisplayObject* object = static_cast<swf::script::ClipRef*>(clip)->instance();
    if (!object || !object->isSprite()) return std::nullopt;
    MovieTarget into;
    // A sprite without a parent is the root of a level and its depth is the level number, so
    // "_root" and "_level0" can give the same target.
    if (!object->parent())
        into.level = object->depth;
    else
        into.clip = object->handle();
    return into;
}

void MovieLoading::fsCommand(std::string_view command, std::string_view arguments) {
    if (!options_.requests) return;
    options_.requests->fsCommand(parseFsCommand(
        QString::fromUtf8(command.data(), static_cast<qsizetype>(command.size())),
        QString::fromUtf8(arguments.data(), static_cast<qsizetype>(arguments.size()))));
}

// Each taker returns the events it leaves for the next, and movies_ gets the rest. Before attach()
// or after detach() nothing is taken, so events stay queued in the loader.
void MovieLoading::pump() {
    if (!host_ || !scripts_) return;
    std::vector<LoadEvent> others = host_->pump(*scripts_);
    others = streams_->pump(std::move(others), *video_);
    if (engine_) others = soundFiles_->pump(std::move(others), engine_->sounds(), engine_->vm());
    if (movies_ && engine_) {
        // Passed on each pump, so that apply() works with the engine's present player.
        movies_->setPlayer(engine_->player(), engine_);
        movies_->apply(std::move(others));
    }
    // Runs on every pump, with or without events, and after the streams have had theirs.
    video_->tick();
}

// Has an effect only after attach(), and must be repeated after a new attach(), which makes a new
// ScriptVideo.
void MovieLoading::setVideoSound(swf::video::ScriptVideo::SoundPlace place) {
    if (video_) video_->setSoundPlace(std::move(place));
}

bool MovieLoading::videoPlaying() const {
    return video_ && video_->playing();
}

// The result belongs to video_ and must not be used after detach().
const swf::video::AttachedVideos* MovieLoading::attachedVideo() const {
    return video_ ? &video_->attached() : nullptr;
}

// Only waits; a pump() is still needed to deliver the outcomes.
void MovieLoading::waitForLoads(std::chrono::milliseconds limit) {
    if (loader_ && loader_->running() > 0) loader_->waitUntilIdle(limit);
}

// Must come before detach(), which destroys scripts_ and leaves nothing here to flush.
void MovieLoading::close() {
    if (scripts_) scripts_->flushAll();
}

// Clears what the running scripts hold and then what the store keeps under this movie's origin
// key. The second step works without an engine.
void MovieLoading::clearSavedData() {
    if (scripts_) scripts_->clearAll();
    if (loader_ && store_) store_->clearOrigin(swf::loading::originKey(loader_->movie().origin));
}

// The order matters: the borrowed pointers are withdrawn first, video_ goes before the streams_ it
// refers to, and engine_ is cleared last because the steps above use it. Afterwards attach() can
// be called again.
void MovieLoading::detach() {
    if (movies_) movies_->setPlayer(nullptr, nullptr);
    if (engine_) engine_->sounds().setFileLoader(nullptr);
    video_.reset();
    streams_.reset();
    soundFiles_.reset();
    scripts_.reset();
    engine_ = nullptr;
}

}  // namespace control
