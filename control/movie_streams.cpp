/*
 * Remembers for each stream's load how many bytes have gone to the video side, and turns the
 * loader's growing byte arrays into increments. An id stays in fed_ from openStream until the load
 * completes, fails or is cancelled, and pump uses that to tell stream events from the rest.
 */
#include "control/movie_streams.h"

namespace control {

int MovieStreams::openStream(const std::string& url) {
    const int id = loader_.load(QString::fromStdString(url));
    fed_[id] = 0;
    return id;
}

void MovieStreams::cancelStream(int id) {
    if (fed_.erase(id)) loader_.cancel(id);
}

std::vector<LoadEvent> MovieStreams::pump(std::vector<LoadEvent> events,
                                          swf::video::ScriptVideo& video) {
    std::vector<LoadEvent> others;
    for (LoadEvent& e : events) {
        auto it = fed_.find(e.id);
        if (it == fed_.end()) {
            others.push_back(std::move(e));
            continue;
        }
        if (e.type == LoadEvent::Type::Failed) {
            // Erased before the call, so a cancelStream for this id made from inside ended() finds
            // nothing to cancel.
            fed_.erase(it);
            video.ended(e.id, false);
            continue;
        }
        // Progress and the ending carry every byte so far; only the new ones go on.
        if (e.bytes.size() > it->second) {
            const auto* data = reinterpret_cast<const std::uint8_t*>(e.bytes.constData());
            // With 1000 bytes fed and 1500 in the event, the span starts at byte 1000 and holds
            // 500.
            video.received(e.id,
                           std::span(data + it->second, std::size_t(e.bytes.size() - it->second)),
                           e.total);
            it->second = e.bytes.size();
        }
        if (e.type == LoadEvent::Type::Completed) {
            fed_.erase(it);
            video.ended(e.id, true);
        }
    }
    return others;
}

}  // namespace control
