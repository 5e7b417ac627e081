#pragma once

// The playing side of an FLV stream as a movie's NetStream sees it, without the script
// binding: bytes arrive (from a file or a download) while the stream's clock runs; playing
// waits until bufferTime seconds are in, and status events say what happened, with the codes
// movies test for:
//
//   NetStream.Play.Start            play() was called
//   NetStream.Buffer.Full           enough is in to play (or the file is whole)
//   NetStream.Buffer.Empty          the clock caught up with what arrived; waiting
//   NetStream.Buffer.Flush          every byte is in, and what is left plays within bufferTime
//   NetStream.Play.Stop             the last frame was reached
//   NetStream.Seek.Notify           seek() moved to a key frame
//   NetStream.Seek.InvalidTime      (error) seek() past what arrived; details: the last time
//                                   one may seek to
//   NetStream.Pause.Notify / NetStream.Unpause.Notify
//   NetStream.Play.StreamNotFound   (error) the source could not be opened
//   NetStream.Play.FileStructureInvalid (error) the bytes are not an FLV file
//
// Script-data tags (cue points and the like) and the cue points the metadata lists are
// notices too, each given when the clock reaches its time (StreamEvents).
//
// Pictures come from the video tags through a Playback (picture() decodes on the caller's
// thread). Each video tag's body is kept (for seeking), within a byte budget, and so are the
// audio tags, played through the movie's sound (FlvAudio) while the stream plays.

#include <QImage>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "swf/video/flv_audio.h"
#include "swf/video/flv_file.h"
#include "swf/video/flv_reader.h"
#include "swf/video/playback.h"
#include "swf/video/stream_events.h"

namespace swf::video {

struct NetStatus {
    NetStatus(std::string c, std::string l = "status", std::optional<double> d = std::nullopt)
        : code(std::move(c)), level(std::move(l)), details(d) {}
    std::string code;
    std::string level = "status";   // or "error"
    std::optional<double> details;  // Seek.InvalidTime: seconds
    bool operator==(const NetStatus&) const = default;
};

// What the scripts are told, in the order it happened.
using NetNotice = std::variant<NetStatus, StreamEvent>;

struct NetStreamLimits {
    // Video kept for seeking; a stream that goes past it (one that never ends, say) is played
    // as far as that and then ends.
    std::size_t maxVideoBytes = std::size_t{256} << 20;
    std::size_t maxVideoFrames = std::size_t{1} << 19;
    std::size_t maxAudioBytes = std::size_t{64} << 20;
    StreamEventLimits events;
};

class NetStream {
  public:
    explicit NetStream(NetStreamLimits limits = {});

    // From now on audio tags play through this sound as stream `key` (before: they are
    // passed over). With `followSound`, the sound heard is the clock (latencyFrames: output
    // frames between rendering and hearing); without, the host's clock drives both.
    void setSound(std::shared_ptr<sound::MovieSound> sound, std::uint64_t key,
                  std::uint64_t latencyFrames, bool followSound);
    bool hasSound() const { return audio_ != nullptr; }
    void play();
    void streamNotFound();
    void feed(std::span<const std::uint8_t> bytes);
    void finish();  // every byte is in
    // The stream's clock moves on (while playing, not paused and not waiting for data).
    void advance(double seconds);
    void pause();
    void resume();
    // To the nearest key frame at or before `seconds`.
    void seek(double seconds);
    void close();

    void setBufferTime(double seconds);
    double bufferTime() const { return bufferTime_; }
    bool isPaused() const { return paused_; }
    // Buffering or playing, not paused: its clock moves, or will once data comes.
    bool isRunning() const {
        return (state_ == State::Buffering || state_ == State::Playing) && !paused_;
    }
    // Video frames a second shown now: those of the last second while the clock runs, else 0.
    double currentFps() const;
    double time() const { return time_ / 1000; }
    // Seconds of the stream arrived ahead of the clock.
    double bufferLength() const;
    std::uint64_t bytesLoaded() const { return bytesLoaded_; }
    // The size a loader reports, else the metadata's file size, else what arrived once whole.
    void setBytesTotal(std::uint64_t total) { bytesTotal_ = total; }
    std::uint64_t bytesTotal() const;

    // Statuses and stream events since the last call, oldest first.
    std::vector<NetNotice> takeNotices();
    // The statuses alone (the stream events among them are left for takeNotices).
    std::vector<NetStatus> takeStatus();
    // onMetaData, once, when its tag has arrived.
    std::optional<FlvMetadata> takeMetadata();

    // The picture of the last video frame at or before the clock; null before the first.
    QImage picture();
    // The same frame by its index among the stream's video frames (-1 before the first), and
    // the playback that decodes them (null before the first video tag), for a renderer that
    // decodes on a thread of its own.
    int frameIndex() const;
    std::shared_ptr<Playback> playback() const { return playback_; }
    // The coded picture size: the last picture decoded, else the metadata's; 0 while unknown.
    QSize videoSize() const;
    const std::vector<std::string>& warnings() const { return warnings_; }

  private:
    enum class State { Idle, Buffering, Playing, Stopped, Closed };
    void readTags();
    void checkBuffer();
    void status(const char* code, const char* level = "status");
    void giveDueEvents();
    void startSound();
    void stopSound();

    NetStreamLimits limits_;
    State state_ = State::Idle;
    bool paused_ = false, finished_ = false;
    double bufferTime_ = 0.1;  // seconds
    double time_ = 0;          // milliseconds
    double loaded_ = 0;        // timestamp of the last tag arrived, milliseconds
    std::uint64_t bytesLoaded_ = 0, bytesTotal_ = 0;
    std::size_t videoBytes_ = 0;
    FlvReader reader_;
    std::vector<NetNotice> notices_;
    StreamEvents events_;
    std::optional<FlvMetadata> metadata_;
    bool metadataRead_ = false, metadataTaken_ = false;
    std::deque<std::vector<std::uint8_t>> bodies_;  // never moved once added
    std::vector<std::uint32_t> timestamps_;         // of each video frame
    std::vector<bool> keys_;
    int codec_ = 0;
    std::shared_ptr<Playback> playback_;
    std::unique_ptr<FlvAudio> audio_;
    bool followSound_ = false;
    bool soundCut_ = false, eventsCut_ = false;
    bool flushed_ = false;  // Buffer.Flush said since the play or the last seek
    std::optional<double> lastHeard_;
    std::vector<std::string> warnings_;
};

}  // namespace swf::video
