#pragma once

// What an FLV says to the scripts while it plays, besides onMetaData: its script-data tags
// (cue points an encoder embedded as onCuePoint, onTextData, any handler whose name begins
// with "on") and the cue points the metadata lists. Each is due when the stream's clock
// reaches its time, and is given once per pass: a seek back gives the events after the point
// sought again.
//
// A cue point both listed in the metadata and embedded (as encoders write them) is one event,
// the embedded one. Events and the bytes of their arguments are bounded; past the bounds the
// rest are passed over.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "swf/format/amf0.h"

namespace swf::video {

struct StreamEvent {
    std::string handler;  // "onCuePoint", "onTextData", ...
    double timeMs = 0;
    amf0::Value argument;  // undefined when the tag holds none
    bool fromMetadata = false;
};

struct StreamEventLimits {
    std::size_t maxEvents = 10000;
    std::size_t maxBytes = std::size_t{8} << 20;  // of the tags' bodies
};

class StreamEvents {
  public:
    explicit StreamEvents(StreamEventLimits limits = {}) : limits_(limits) {}

    // A script-data tag's body, at the tag's time. False when the tag is no event (not a
    // handler's name, damaged) or past the bounds.
    bool addTag(std::uint32_t timestamp, std::span<const std::uint8_t> body);
    // The "cuePoints" of onMetaData's values (objects with a name and a time in seconds).
    void addCuePoints(const amf0::Value& metadata);

    // The events at or before `timeMs` not given since the last rewind, in time order.
    std::vector<StreamEvent> dueBy(double timeMs);
    // The clock moved back or forward to `timeMs`: events from there on are due again, those
    // before it are not.
    void rewind(double timeMs);

    std::size_t size() const { return events_.size(); }
    // Some were passed over for the bounds.
    bool cut() const { return cut_; }

  private:
    bool insert(StreamEvent event, std::size_t bytes);

    StreamEventLimits limits_;
    std::vector<StreamEvent> events_;  // by time; of one time, in arrival order
    std::size_t next_ = 0;             // events_[0, next_) were given
    std::size_t bytes_ = 0;
    bool cut_ = false;
};

}  // namespace swf::video
