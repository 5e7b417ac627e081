#pragma once

// The player's side of the script classes' loads: control::MovieLoader fetches them under the
// sandbox, the SharedObject store keeps saved data, and links go to the user through
// MovieRequests. pump() hands the loads that ended to the script classes, once per frame.

#include "control/movie_links.h"
#include "control/movie_loader.h"
#include "swf/loading/script_loading.h"
#include "swf/loading/shared_object_store.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace control {

class MovieLoadingHost : public swf::loading::LoadingHost {
  public:
    // None of these is owned; store may be null (no saved data).
    MovieLoadingHost(MovieLoader& loader, swf::loading::SharedObjectStore* store,
                     MovieRequests& requests)
        : loader_(loader), store_(store), requests_(requests) {}

    int startDataLoad(const swf::loading::DataRequest& request) override;
    void cancelLoad(int id) override;
    void sendToWindow(const std::string& url, const std::string& target, const std::string& method,
                      const std::string& body) override;
    int startMovieLoad(const std::string& url, const std::string& target) override {
        return movieCalls_.start ? movieCalls_.start(url, target) : 0;
    }
    void unloadMovie(const std::string& target) override {
        if (movieCalls_.unload) movieCalls_.unload(target);
    }
    std::pair<std::int64_t, std::int64_t> movieProgress(const std::string& target) override {
        return movieCalls_.progress ? movieCalls_.progress(target)
                                    : std::pair<std::int64_t, std::int64_t>{0, -1};
    }
    swf::loading::SharedObjectStore* sharedObjects() override { return store_; }

    // MovieClipLoader's loads, which MovieLoading serves.
    struct MovieCalls {
        std::function<int(const std::string& url, const std::string& target)> start;
        std::function<void(const std::string& target)> unload;
        std::function<std::pair<std::int64_t, std::int64_t>(const std::string& target)> progress;
    };
    void setMovieCalls(MovieCalls calls) { movieCalls_ = std::move(calls); }
    const swf::loading::MovieOrigin& origin() const override { return loader_.movie().origin; }

    // Delivers progress and endings of the data loads to the script classes; events of other
    // loads are handed back for their owner.
    std::vector<LoadEvent> pump(swf::loading::ScriptLoading& loading);

  private:
    MovieLoader& loader_;
    swf::loading::SharedObjectStore* store_;
    MovieRequests& requests_;
    std::set<int> dataLoads_;
    MovieCalls movieCalls_;
};

// The store SharedObjects live in: the folder given, else for the player the user's data folder
// (memory when there is none), for quelmar-render memory.
std::unique_ptr<swf::loading::SharedObjectStore> makeSharedObjectStore(
    const std::optional<std::filesystem::path>& folder, bool keepAcrossRuns);

}  // namespace control
