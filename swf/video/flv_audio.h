#pragma once

// The sound of an FLV stream: its audio tags, kept within a budget, played through a movie's
// sound (swf::sound::MovieSound) as one of its streams, each tag a block, sent a quarter
// second ahead of the clock. Once the sound is heard, its progress is the time the pictures
// follow, so the sound never waits for the pictures: a picture that is late is passed over.
//
// The tags' first byte is the format (MP3, ADPCM, PCM, Nellymoser, Speex, AAC), rate, size and
// channels, as a SWF sound's flags are; MP3 tags get the sample and seek counts SWF blocks
// carry, AAC keeps its packet type for the decoder.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "swf/format/timeline.h"

namespace swf::sound {
class MovieSound;
}

namespace swf::video {

class FlvAudio {
  public:
    // `latencyFrames`: output frames between the sound rendered and the sound heard.
    FlvAudio(std::shared_ptr<sound::MovieSound> sound, std::uint64_t key,
             std::uint64_t latencyFrames, std::size_t maxBytes);
    ~FlvAudio();
    FlvAudio(const FlvAudio&) = delete;
    FlvAudio& operator=(const FlvAudio&) = delete;

    // An audio tag's body, in file order; false once the budget is spent.
    bool add(std::uint32_t timestamp, std::span<const std::uint8_t> body);
    // Sounds from the first tag at or after `ms` (the last configuration before it first).
    void start(double ms);
    void stop();
    bool sounding() const { return sounding_; }
    // Sends the tags due before `clockMs` plus the lead.
    void pump(double clockMs);
    // The stream time heard now; none until the sound has played past its latency.
    std::optional<double> heardMs() const;
    // The time of the last tag kept, milliseconds (-1: none).
    double lastMs() const { return tags_.empty() ? -1 : tags_.back().timestamp; }

  private:
    struct Tag {
        std::uint32_t timestamp;
        std::vector<std::uint8_t> body;
    };
    std::shared_ptr<sound::MovieSound> sound_;
    std::uint64_t key_;
    std::uint64_t latency_;
    std::size_t maxBytes_, bytes_ = 0;
    std::deque<Tag> tags_;
    bool sounding_ = false;
    bool started_ = false;  // its first block sent
    std::size_t next_ = 0;  // the next tag to send
    double startMs_ = 0;
};

}  // namespace swf::video
