#include "swf/video/decode_worker.h"

#include <algorithm>

namespace swf::video {

DecodeWorker::DecodeWorker() : thread_([this] { run(); }) {}

DecodeWorker::~DecodeWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

void DecodeWorker::serve(const std::shared_ptr<Playback>& playback) {
    std::weak_ptr<Playback> weak = playback;
    std::lock_guard lock(playback->mutex_);
    playback->wake_ = [this, weak] {
        if (auto p = weak.lock()) schedule(p);
    };
}

void DecodeWorker::schedule(const std::shared_ptr<Playback>& playback) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || std::find(queue_.begin(), queue_.end(), playback) != queue_.end()) return;
        queue_.push_back(playback);
    }
    wake_.notify_one();
}

void DecodeWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        std::shared_ptr<Playback> playback = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        const bool more = playback->work();
        lock.lock();
        if (more && !stopping_ && std::find(queue_.begin(), queue_.end(), playback) == queue_.end())
            queue_.push_back(std::move(playback));
        else if (!more) {
            // Dropped with the lock released: the last owner may be this worker.
            lock.unlock();
            playback.reset();
            lock.lock();
        }
    }
}

}  // namespace swf::video
