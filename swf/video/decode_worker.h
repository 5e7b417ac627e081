#pragma once

// A thread that decodes for playbacks made to be asked with request(): each asking wakes it,
// and it gives every playback with work one frame in turn until none has any left.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "swf/video/playback.h"

namespace swf::video {

class DecodeWorker {
  public:
    DecodeWorker();
    // Stops after the frame being decoded; playbacks left waiting are never served.
    ~DecodeWorker();
    DecodeWorker(const DecodeWorker&) = delete;
    DecodeWorker& operator=(const DecodeWorker&) = delete;

    // From now on, the playback's requests wake this worker. It holds the playback only while
    // it has work for it.
    void serve(const std::shared_ptr<Playback>& playback);

  private:
    void schedule(const std::shared_ptr<Playback>& playback);
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Playback>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace swf::video
