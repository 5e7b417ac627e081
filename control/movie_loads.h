#pragma once

// The movies and pictures a movie loads into its clips and levels: loadMovie, loadMovieNum,
// MovieClipLoader and getURL into a level, and their unloading. Bytes come through the
// MovieLoader (the sandbox, the limits); a movie starts playing in its target once its first
// frame is whole and goes on as the rest arrives, a JPEG, PNG or GIF is shown once it is all
// in. Changes to the stage wait for apply(), which the frame loop calls between frames, so a
// script never sees its own clip replaced under it.

#include "control/movie_loader.h"
#include "swf/player/instance_handle.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace swf {
struct Movie;
class DisplayObject;
class MovieStream;
class Player;
namespace script {
class ScriptEngine;
}
}  // namespace swf

namespace control {

// Where a movie goes: a level, or a clip on stage.
struct MovieTarget {
    int level = -1;  // >= 0 for a level
    swf::InstanceHandle clip;
    bool operator==(const MovieTarget&) const = default;
};

// What a load's owner (MovieClipLoader) hears, in this order: Started, Progress..., then
// Completed and Initialized, or Failed.
struct MovieLoadNews {
    enum class Kind { Started, Progress, Completed, Initialized, Failed };
    Kind kind = Kind::Started;
    qint64 loaded = 0;
    qint64 total = -1;
    QString message;  // Failed
};

class MovieLoads {
  public:
    using Listener = std::function<void(const MovieLoadNews&)>;

    explicit MovieLoads(MovieLoader& loader);
    ~MovieLoads();

    void setPlayer(swf::Player* player, swf::script::ScriptEngine* engine);

    // Starts loading; a load already going to the same target is cancelled. Returns its id.
    int load(const QString& address, MovieTarget target, Listener listener = {},
             const FetchRequest& request = {});
    // Unloads the target at the next apply(), cancelling a load going there.
    void unload(MovieTarget target);
    void cancel(int id);
    bool owns(int id) const { return loads_.count(id) != 0; }

    // Takes the loader's events for these loads (and returns the others), then makes the
    // changes waiting: unloads in the order asked, movies that can start, more frames.
    std::vector<LoadEvent> apply(std::vector<LoadEvent> events);

    // Bytes so far and in all of the load going to a target (-1, -1 when none).
    std::pair<qint64, qint64> progressOf(MovieTarget target) const;

  private:
    struct Load;
    void handle(Load& load, const LoadEvent& event);
    bool feed(Load& load, const QByteArray& bytesSoFar, bool complete);
    bool start(Load& load, std::shared_ptr<const swf::Movie> movie, int framesLoaded);
    swf::DisplayObject* targetObject(const MovieTarget& target) const;
    void end(int id);

    MovieLoader& loader_;
    swf::Player* player_ = nullptr;
    swf::script::ScriptEngine* engine_ = nullptr;
    std::map<int, std::unique_ptr<Load>> loads_;
    std::vector<MovieTarget> unloads_;
};

}  // namespace control
