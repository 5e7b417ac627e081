/*
 * Brings loaded movies and pictures onto the stage. load() files a Load under the loader's id;
 * apply() carries out the queued unloads first, then passes each event to handle(), which tells
 * the listener and gives the bytes to feed(), which calls start() once there is something to show.
 * A listener may cancel loads while it is being told, so a Load reference can go stale, and
 * handle() looks the id up again after such news. Nothing reaches the stage until setPlayer() has
 * given a player.
 */
#include "control/movie_loads.h"

#include "control/image_movie.h"
#include "swf/format/error.h"
#include "swf/format/movie.h"
#include "swf/player/movie_clip.h"
#include "swf/player/player.h"
#include "swf/script/script_engine.h"

namespace control {

namespace {

using News = MovieLoadNews;

}  // namespace

// One load from load() until it ends or is cancelled. The kind stays Unknown until enough bytes
// are in to recognise the file, and stream is set for Kind::Movie alone.
struct MovieLoads::Load {
    enum class Kind { Unknown, Movie, Image };
    int id = 0;
    MovieTarget target;
    Listener listener;
    Kind kind = Kind::Unknown;
    std::shared_ptr<swf::MovieStream> stream;
    // Bytes already given to stream, as opposed to loaded, which is the figure that listeners and
    // progressOf() get.
    qint64 fed = 0;
    qint64 loaded = 0, total = -1;
    bool announced = false;
    bool started = false;
    QString problem;

    void tell(News::Kind what, const QString& message = {}) const {
        if (!listener) return;
        News news;
        news.kind = what;
        news.loaded = loaded;
        news.total = total;
        news.message = message;
        listener(news);
    }
};

MovieLoads::MovieLoads(MovieLoader& loader) : loader_(loader) {}

MovieLoads::~MovieLoads() {
    // Listeners hear nothing of these cancellations.
    for (const auto& [id, load] : loads_) loader_.cancel(id);
}

void MovieLoads::setPlayer(swf::Player* player, swf::script::ScriptEngine* engine) {
    player_ = player;
    engine_ = engine;
}

int MovieLoads::load(const QString& address, MovieTarget target, Listener listener,
                     const FetchRequest& request) {
    // The ids are gathered first because cancel() erases from loads_, which would invalidate the
    // iterator of a loop still running over it. The listener of a replaced load is not told.
    std::vector<int> replaced;
    for (const auto& [id, load] : loads_)
        if (load->target == target) replaced.push_back(id);
    for (int id : replaced) cancel(id);
    auto load = std::make_unique<Load>();
    load->target = target;
    load->listener = std::move(listener);
    load->id = loader_.load(address, request);
    // Copied out because load is null after the move below.
    const int id = load->id;
    loads_[id] = std::move(load);
    return id;
}

void MovieLoads::unload(MovieTarget target) {
    std::vector<int> going;
    for (const auto& [id, load] : loads_)
        if (load->target == target) going.push_back(id);
    for (int id : going) cancel(id);
    unloads_.push_back(target);
}

void MovieLoads::cancel(int id) {
    // An id that is unknown or already ended erases nothing, and then the loader is not asked
    // either.
    if (loads_.erase(id)) loader_.cancel(id);
}

// Drops the record without telling the loader, for loads that have ended there or that handle()
// has just cancelled.
void MovieLoads::end(int id) {
    loads_.erase(id);
}

std::pair<qint64, qint64> MovieLoads::progressOf(MovieTarget target) const {
    for (const auto& [id, load] : loads_)
        if (load->target == target) return {load->loaded, load->total};
    return {-1, -1};
}

swf::DisplayObject* MovieLoads::targetObject(const MovieTarget& target) const {
    if (!player_) return nullptr;
    // A level number takes precedence over the clip handle. The result may be null, as the clip
    // can leave the stage while its file is loading.
    if (target.level >= 0) return player_->level(target.level);
    return player_->find(target.clip);
}

std::vector<LoadEvent> MovieLoads::apply(std::vector<LoadEvent> events) {
    // Without a player the events go back untouched and the unloads stay queued.
    if (!player_) return events;
    // The list is taken out whole, so an unload() called while the loop runs is queued for the
    // next apply() and does not disturb the iteration.
    auto unloads = std::move(unloads_);
    unloads_.clear();
    for (const MovieTarget& target : unloads) {
        swf::DisplayObject* object = targetObject(target);
        if (!object || !object->clip()) continue;
        // Holding the old movie keeps it alive past the unload, so forgetCode() still gets a valid
        // reference.
        std::shared_ptr<const swf::Movie> old;
        if (object->clip()->holdsLoadedMovie()) old = object->clip()->sharedMovie();
        // Level 0 is unloaded in place like a clip; only levels from 1 up go to unloadLevel().
        if (target.level > 0)
            player_->unloadLevel(target.level);
        else
            player_->unloadMovie(*object);
        if (old && engine_) engine_->forgetCode(*old);
    }
    std::vector<LoadEvent> others;
    for (LoadEvent& e : events) {
        // Looked up anew for each event, since handling one may cancel another load of the same
        // batch; the events of that load then go back to the caller with the others.
        auto it = loads_.find(e.id);
        if (it == loads_.end()) {
            others.push_back(std::move(e));
            continue;
        }
        handle(*it->second, e);
    }
    return others;
}

void MovieLoads::handle(Load& load, const LoadEvent& event) {
    // Copied because load may be destroyed by the listener, and the id is needed to find that out.
    const int id = load.id;
    if (!load.announced) {
        load.announced = true;
        load.tell(News::Kind::Started);
        if (!loads_.count(id)) return;  // the listener cancelled it
    }
    switch (event.type) {
        case LoadEvent::Type::Progress: {
            load.loaded = event.loaded;
            load.total = event.total;
            load.tell(News::Kind::Progress);
            auto it = loads_.find(id);
            if (it == loads_.end()) return;
            if (!feed(*it->second, loader_.received(id), false)) {
                // Both are copied before end() destroys the Load that holds them.
                const QString problem = it->second->problem;
                const Listener listener = it->second->listener;
                loader_.cancel(id);
                end(id);
                if (listener) listener({News::Kind::Failed, 0, -1, problem});
            }
            return;
        }
        case LoadEvent::Type::Completed: {
            // The size that really arrived replaces any total reported earlier.
            load.loaded = event.bytes.size();
            load.total = event.bytes.size();
            const bool ok = feed(load, event.bytes, true);
            // The Load is moved out and its record removed before the listener hears of the
            // ending, so a listener that starts another load into the same target does not find
            // this one there to cancel. The reference load is dangling after end().
            Load done = std::move(load);
            end(id);
            if (!ok) {
                done.tell(News::Kind::Failed, done.problem);
                return;
            }
            done.tell(News::Kind::Progress);
            done.tell(News::Kind::Completed);
            done.tell(News::Kind::Initialized);
            return;
        }
        case LoadEvent::Type::Failed: {
            Load done = std::move(load);
            end(id);
            done.tell(News::Kind::Failed, event.message);
            return;
        }
    }
}

// Takes all the bytes received so far, not just the latest piece. True means the load may go on,
// which includes having too little to work with yet; false means it has failed.
bool MovieLoads::feed(Load& load, const QByteArray& bytes, bool complete) {
    using Kind = Load::Kind;
    if (load.kind == Kind::Unknown) {
        switch (movieSignature(QByteArrayView(bytes))) {
            case MovieSignature::TooShort:
                if (!complete) return true;
                load.problem = QStringLiteral("The file is empty or too short to be a movie.");
                return false;
            case MovieSignature::Movie:
                load.kind = Kind::Movie;
                load.stream = std::make_shared<swf::MovieStream>();
                break;
            case MovieSignature::NotMovie:
                load.kind = Kind::Image;
                break;
        }
    }
    if (load.kind == Kind::Image) {
        // A picture is decoded in one go, so partial bytes are left alone until the load
        // completes.
        if (!complete) return true;
        auto movie = imageMovie(bytes, player_ ? player_->movie().header.version : 8);
        if (auto* problem = std::get_if<QString>(&movie)) {
            load.problem = QStringLiteral("The file %1.").arg(*problem);
            return false;
        }
        return start(load, std::get<std::shared_ptr<const swf::Movie>>(movie), -1);
    }
    swf::MovieStream& stream = *load.stream;
    try {
        // Only the tail the stream has not seen is passed on: with fed at 1000 and 1500 bytes
        // here, the stream gets the last 500.
        if (bytes.size() > load.fed) {
            stream.feed(
                std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()) + load.fed,
                          static_cast<std::size_t>(bytes.size() - load.fed)));
            load.fed = bytes.size();
        }
        if (complete) stream.finish();
    } catch (const swf::FormatError& e) {
        load.problem =
            QStringLiteral("The movie cannot be read: %1").arg(QString::fromUtf8(e.what()));
        return false;
    }
    if (!stream.headerReady()) {
        if (!complete) return true;
        load.problem = QStringLiteral("The movie ends before its header does.");
        return false;
    }
    const int frames = static_cast<int>(stream.framesLoaded());
    const bool whole = complete || stream.done();
    if (!load.started) {
        // Waits for a first whole frame, but a movie that is all in starts even if it has none.
        if (frames < 1 && !whole) return true;
        // The movie lives as long as the stream that grows it.
        std::shared_ptr<const swf::Movie> movie(load.stream, &stream.movie());
        // A movie still arriving passes its frame count, say 3, while -1 stands for one that is
        // all there, as for pictures.
        if (!start(load, std::move(movie), whole ? -1 : frames)) return false;
    }
    // The target is looked up again because start() may have put a different object there. If the
    // clip has gone since, the load simply runs on without showing progress.
    if (swf::DisplayObject* object = targetObject(load.target))
        player_->setLoadProgress(*object, frames, whole, load.loaded);
    return true;
}

bool MovieLoads::start(Load& load, std::shared_ptr<const swf::Movie> movie, int framesLoaded) {
    if (!player_) return false;
    swf::DisplayObject* object = targetObject(load.target);
    // Taken before the new movie goes in, for after that the target no longer leads to the old
    // one, whose code is still to be forgotten.
    std::shared_ptr<const swf::Movie> old;
    if (object && object->clip() && object->clip()->holdsLoadedMovie())
        old = object->clip()->sharedMovie();
    swf::DisplayObject* made = nullptr;
    // A level need not exist beforehand, whereas a clip must still be on stage; otherwise made
    // stays null and the load fails.
    if (load.target.level >= 0) {
        made = player_->loadLevel(load.target.level, std::move(movie), framesLoaded);
    } else if (object) {
        made = player_->loadMovie(*object, std::move(movie), framesLoaded);
    }
    if (old && engine_) engine_->forgetCode(*old);
    if (!made) {
        load.problem = QStringLiteral("The clip the movie was to go into is no longer there.");
        return false;
    }
    load.started = true;
    return true;
}

}  // namespace control
