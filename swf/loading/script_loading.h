#pragma once

// The script classes of loading and saving: XML and XMLNode, LoadVars, SharedObject, and
// XMLSocket and LocalConnection (which connect to nothing). They replace the machine's
// placeholders of the same names.
//
//   ScriptLoading loading(vm, host);    // after the Vm is made; lives as long as it
//   ...each frame: loading.deliver(id, outcome) for the loads the host saw end
//   ...when the movie closes: loading.flushAll()
//
// Loads go through the LoadingHost, which resolves, sandboxes and fetches them (in the player,
// control::MovieLoader); their endings come back through deliver(), from the frame loop, so a
// movie's onData/onLoad run between frames as the classic player runs them.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "swf/loading/movie_origin.h"
#include "swf/loading/shared_object_store.h"
#include "swf/script/vm.h"

namespace swf::loading {

struct DataRequest {
    std::string url;             // as the movie wrote it
    std::string method = "GET";  // "GET" or "POST"
    std::string body;            // POST; for GET already in the url
    std::string contentType = "application/x-www-form-urlencoded";
    std::vector<std::pair<std::string, std::string>> headers;
};

struct DataOutcome {
    bool ok = false;
    std::string bytes;
    std::string message;  // !ok: why (for the person watching; the movie sees only failure)
};

class LoadingHost {
  public:
    virtual ~LoadingHost() = default;
    // Starts a load; its ending must come back through ScriptLoading::deliver (never from
    // inside this call). Returns an id other than 0.
    virtual int startDataLoad(const DataRequest& request) = 0;
    virtual void cancelLoad(int id) = 0;
    // LoadVars.send and XML.send: the data goes to a browser window (a link the user confirms).
    virtual void sendToWindow(const std::string& url, const std::string& target,
                              const std::string& method, const std::string& body) = 0;
    // Loads a movie or a picture into a clip or a level (target: "_levelN" or a clip's path)
    // for a MovieClipLoader; how it goes comes back through ScriptLoading::movieNews. Returns
    // 0 when the target names nothing that can take a movie.
    virtual int startMovieLoad(const std::string& url, const std::string& target) {
        (void)url, (void)target;
        return 0;
    }
    // Empties the clip or removes the level, between frames.
    virtual void unloadMovie(const std::string& target) { (void)target; }
    // Bytes so far and in all of the movie in the target (-1 total when unknown).
    virtual std::pair<std::int64_t, std::int64_t> movieProgress(const std::string& target) {
        (void)target;
        return {0, -1};
    }
    // Where SharedObjects are kept; null: getLocal answers null.
    virtual SharedObjectStore* sharedObjects() = 0;
    virtual const MovieOrigin& origin() const = 0;
};

class ScriptLoading {
  public:
    ScriptLoading(script::Vm& vm, LoadingHost& host);
    ~ScriptLoading();
    ScriptLoading(const ScriptLoading&) = delete;
    ScriptLoading& operator=(const ScriptLoading&) = delete;

    // The load ended: the waiting object's onData runs (then, by default, onLoad).
    void deliver(int id, const DataOutcome& outcome);
    // Bytes so far, for getBytesLoaded/getBytesTotal (total -1 while unknown).
    void progress(int id, std::int64_t loaded, std::int64_t total);
    // How a MovieClipLoader's load goes: its listeners hear it.
    enum class MovieNews { Started, Progress, Completed, Initialized, Failed };
    void movieNews(int id, MovieNews news, std::int64_t loaded, std::int64_t total);
    // MovieClipLoader.loadClip: false when the load could not start.
    bool loadClip(script::Object* loader, const std::string& url, const std::string& target);
    // Writes every SharedObject the movie opened (the movie is closing).
    void flushAll();
    // Empties every SharedObject the movie opened and forgets what was stored.
    void clearAll();
    // Loads waiting for their ending.
    std::size_t pending() const { return waiting_.size(); }

    // loadVariables and loadVariablesNum (GetURL2 with its variables flag): the variables
    // arrive as members of the clip, then `variablesArrived` runs for its onClipEvent(data).
    // method: "GET" or "POST" with the variables of `sender` sent (the timeline that asked;
    // null: the clip's own), "" for none.
    bool loadVariables(script::Object* clip, const std::string& url, const std::string& method,
                       script::Object* sender = nullptr);
    std::function<void(script::Object* clip)> variablesArrived;

    // Used by the class files.
    static ScriptLoading* of(script::Vm& vm);
    script::Vm& vm() { return vm_; }
    LoadingHost& host() { return host_; }
    // Starts a load whose ending goes to target.onData.
    bool startLoad(script::Object* target, DataRequest request);
    script::Object* sharedObject(const SharedObjectKey& key, const std::string& name);
    // data as a .sol file; nullopt when it cannot be written.
    FlushResult flush(script::Object* so);
    void clear(script::Object* so);
    std::size_t sizeOf(script::Object* so);
    struct Counts {
        std::int64_t loaded = 0, total = -1;
    };
    Counts countsOf(script::Object* target) const;
    // MovieClipLoader.getProgress.
    Counts clipProgress(const std::string& target);

  private:
    struct Stored {
        SharedObjectKey key;
        std::string name;
        script::Object* object;
    };
    script::Vm& vm_;
    LoadingHost& host_;
    std::map<int, script::Object*> waiting_;  // rooted while waiting
    std::set<int> variableLoads_;
    std::map<script::Object*, Counts> counts_;
    std::vector<Stored> sharedObjects_;  // rooted for the movie's life
    struct ClipLoad {
        script::Object* loader;  // rooted while the load runs
        std::string target;
        bool arrived = false;  // some bytes came
    };
    std::map<int, ClipLoad> clipLoads_;
};

}  // namespace swf::loading
