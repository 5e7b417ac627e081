#pragma once

// Everything one movie needs for its loads, links and saved data, in one piece the player and
// quelmar-render share:
//
//   control::MovieLoading loading(moviePathOrUrl, options);
//   auto engine = std::make_unique<swf::script::ScriptEngine>(movie, settings, host);
//   loading.attach(*engine);                    // before the Player runs frame 1's scripts
//   swf::Player player(movie, limits, std::move(engine));
//   host.getUrl/fsCommand -> loading.getUrl/fsCommand
//   renderer.showAttachedVideo(loading.attachedVideo());
//                                               // Sound.loadSound's files come through it too
//   each frame: loading.pump();                 // loads that ended reach the movie, streams
//                                               // play on
//   closing: loading.close(); loading.detach(); // SharedObjects are written, then the
//                                               // machine may go

#include "control/movie_links.h"
#include "control/movie_loader.h"
#include "control/movie_loading_host.h"
#include "control/movie_loads.h"
#include "control/movie_sound_files.h"
#include "control/movie_streams.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace swf::script {
class ScriptEngine;
}

namespace control {

struct MovieLoadingOptions {
    MovieFetchLimits limits;
    // Where SharedObjects are kept; unset: the user's data folder if keepAcrossRuns, else
    // memory.
    std::optional<std::filesystem::path> sharedObjects;
    bool keepAcrossRuns = true;
    MovieRequests* requests = nullptr;  // links and commands; not owned, must be given
};

class MovieLoading {
  public:
    MovieLoading(const QString& moviePathOrUrl, MovieLoadingOptions options);
    ~MovieLoading();

    // False when the movie's own address could not be known (then nothing is loaded).
    bool active() const { return loader_ != nullptr; }
    void attach(swf::script::ScriptEngine& engine);

    void getUrl(std::string_view url, std::string_view target, int method, bool loadTarget,
                bool loadVariables);
    void fsCommand(std::string_view command, std::string_view arguments);
    void pump();
    // Waits for every running load (quelmar-render's fixed pace), at most `limit`.
    void waitForLoads(std::chrono::milliseconds limit);
    void close();
    // "Clear Saved Data for This Movie": the stored data and what the movie holds of it.
    void clearSavedData();
    // Lets go of the machine (call before the Player that owns it goes); close() first.
    void detach();

    swf::loading::SharedObjectStore* store() { return store_.get(); }
    // The NetStreams scripts attached to video instances, for the renderer; null before
    // attach().
    const swf::video::AttachedVideos* attachedVideo() const;
    // Where NetStreams' sound plays (before a movie plays one).
    void setVideoSound(swf::video::ScriptVideo::SoundPlace place);
    // A NetStream is loading or playing: the host keeps ticking.
    bool videoPlaying() const;
    MovieLoader* loader() { return loader_.get(); }
    MovieLoads* movies() { return movies_.get(); }

    // Where a getURL target or a loadMovie target names: "_levelN" or a clip's path; nothing
    // when no such clip is on stage.
    std::optional<MovieTarget> movieTarget(std::string_view target);

  private:
    MovieLoadingOptions options_;
    std::unique_ptr<swf::loading::SharedObjectStore> store_;
    std::unique_ptr<MovieLoader> loader_;
    std::unique_ptr<MovieLoadingHost> host_;
    std::unique_ptr<MovieLoads> movies_;
    std::unique_ptr<swf::loading::ScriptLoading> scripts_;
    std::unique_ptr<MovieStreams> streams_;
    std::unique_ptr<MovieSoundFiles> soundFiles_;
    std::unique_ptr<swf::video::ScriptVideo> video_;
    swf::script::ScriptEngine* engine_ = nullptr;
};

}  // namespace control
