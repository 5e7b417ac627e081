#include "swf/video/stream_events.h"

#include <algorithm>
#include <cmath>

#include "swf/format/error.h"

namespace swf::video {

namespace {

constexpr std::size_t kMaxHandlerName = 64;

const std::string* cueName(const StreamEvent& e) {
    if (e.handler != "onCuePoint") return nullptr;
    const amf0::Value* name = e.argument.find("name");
    return name && name->isString() ? &name->text : nullptr;
}

// The same cue point, one from the metadata's list and one embedded: same name, within a
// millisecond (the list gives seconds, the tag whole milliseconds).
bool sameCuePoint(const StreamEvent& a, const StreamEvent& b) {
    if (a.fromMetadata == b.fromMetadata || std::abs(a.timeMs - b.timeMs) > 1) return false;
    const std::string* na = cueName(a);
    const std::string* nb = cueName(b);
    return na && nb && *na == *nb;
}

}  // namespace

bool StreamEvents::insert(StreamEvent event, std::size_t bytes) {
    const auto byTime = [](const StreamEvent& e, double t) { return e.timeMs < t; };
    const auto from = std::lower_bound(events_.begin(), events_.end(), event.timeMs - 1, byTime);
    for (auto it = from; it != events_.end() && it->timeMs <= event.timeMs + 1; ++it) {
        if (!sameCuePoint(*it, event)) continue;
        // The embedded one stands for both, at the time and place the first one took.
        if (it->fromMetadata) {
            it->argument = std::move(event.argument);
            it->fromMetadata = false;
        }
        return true;
    }
    if (events_.size() >= limits_.maxEvents || bytes > limits_.maxBytes - bytes_) {
        cut_ = true;
        return false;
    }
    bytes_ += bytes;
    const auto at = std::upper_bound(events_.begin(), events_.end(), event.timeMs,
                                     [](double t, const StreamEvent& e) { return t < e.timeMs; });
    // One that arrives after the clock passed its time is not given in this pass.
    if (std::size_t(at - events_.begin()) < next_) ++next_;
    events_.insert(at, std::move(event));
    return true;
}

bool StreamEvents::addTag(std::uint32_t timestamp, std::span<const std::uint8_t> body) {
    StreamEvent event;
    try {
        amf0::Limits limits;
        limits.maxDepth = 16;
        amf0::Decoder decoder(body, limits);
        const amf0::Value name = decoder.readValue();
        // The "on" names only: a file may not call the stream's own methods (play, close).
        if (!name.isString() || name.text.size() > kMaxHandlerName ||
            !name.text.starts_with("on") || name.text == "onMetaData")
            return false;
        event.handler = name.text;
        if (!decoder.atEnd()) event.argument = decoder.readValue();
    } catch (const FormatError&) {
        return false;
    }
    event.timeMs = timestamp;
    return insert(std::move(event), body.size());
}

void StreamEvents::addCuePoints(const amf0::Value& metadata) {
    const amf0::Value* list = metadata.find("cuePoints");
    if (!list) return;
    std::vector<const amf0::Value*> points;
    for (const amf0::Value& v : list->elements) points.push_back(&v);
    for (const amf0::Property& p : list->properties) points.push_back(&p.value);
    for (const amf0::Value* point : points) {
        const amf0::Value* time = point->find("time");
        const amf0::Value* name = point->find("name");
        if (!time || time->type != amf0::Type::Number || !name || !name->isString()) continue;
        // Past about 50 days no stream of this era plays.
        if (!(time->number >= 0 && time->number < 4.0e6)) continue;
        StreamEvent event;
        event.handler = "onCuePoint";
        event.timeMs = time->number * 1000;
        event.argument = *point;
        event.fromMetadata = true;
        if (!insert(std::move(event), name->text.size() + 64)) return;
    }
}

std::vector<StreamEvent> StreamEvents::dueBy(double timeMs) {
    std::vector<StreamEvent> due;
    for (; next_ < events_.size() && events_[next_].timeMs <= timeMs; ++next_)
        due.push_back(events_[next_]);
    return due;
}

void StreamEvents::rewind(double timeMs) {
    next_ =
        std::size_t(std::lower_bound(events_.begin(), events_.end(), timeMs,
                                     [](const StreamEvent& e, double t) { return e.timeMs < t; }) -
                    events_.begin());
}

}  // namespace swf::video
