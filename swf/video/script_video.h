#pragma once

// The script classes of video: NetConnection (connect(null) only: no media server is reached),
// NetStream (play of an FLV file or web address, pause, resume, seek, close, time, bytesLoaded,
// bytesTotal, bufferLength, bufferTime, onStatus, onMetaData, and onCuePoint and the other
// handlers the stream's script-data tags name) and Video (attachVideo, clear,
// width, height, smoothing, deblocking). They replace the machine's placeholders.
//
//   ScriptVideo video(vm, loader);       // after the Vm is made; lives as long as it
//   renderer.showAttachedVideo(&video.attached());
//   ...as bytes arrive: video.received(id, bytes, total); at the end video.ended(id, ok)
//   ...each frame, before the player's step: video.tick()
//
// Streams are fetched by the StreamLoader, which resolves the address against the movie's and
// applies the sandbox rules (in the player, control::MovieLoader). Status events and metadata
// reach the scripts from tick(), between frames, as the classic player delivers them. Each
// stream's clock follows the movie's (Vm::elapsedMs), so quelmar-render's fixed clock gives
// the same pictures every run.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "swf/script/vm.h"
#include "swf/video/attached_video.h"
#include "swf/video/net_stream.h"

namespace swf::script {
class ClipRef;
}
namespace swf::sound {
class MovieSound;
}

namespace swf::video {

class StreamLoader {
  public:
    virtual ~StreamLoader() = default;
    // Starts fetching; the bytes come back through ScriptVideo::received and ended (never
    // from inside this call). Returns an id other than 0.
    virtual int openStream(const std::string& url) = 0;
    virtual void cancelStream(int id) = 0;
};

class ScriptVideo {
  public:
    ScriptVideo(script::Vm& vm, StreamLoader& loader, NetStreamLimits limits = {});
    ~ScriptVideo();
    ScriptVideo(const ScriptVideo&) = delete;
    ScriptVideo& operator=(const ScriptVideo&) = delete;

    // More bytes of a stream (only those not given before); total -1 while unknown.
    void received(int id, std::span<const std::uint8_t> bytes, std::int64_t total);
    // Every byte is in (ok), or the stream could not be fetched.
    void ended(int id, bool ok);
    // The streams' clocks move to the movie's, then what arrived since the last tick is fed
    // (time spent waiting for it is not played), and status events and metadata reach the
    // scripts.
    void tick();

    const AttachedVideos& attached() const { return attached_; }

    // Where streams' sound plays: asked for when a stream starts playing (null: no sound).
    // With `followSound`, what is heard is each stream's clock (the player; latencyFrames:
    // output frames between rendering and hearing); without, the movie's clock drives both
    // (quelmar-render).
    struct SoundPlace {
        std::function<std::shared_ptr<sound::MovieSound>()> sound;
        std::uint64_t latencyFrames = 0;
        bool followSound = false;
    };
    // Streams open without sound get it from now on.
    void setSoundPlace(SoundPlace place);
    // A stream is loading or playing, or statuses wait: the host should keep ticking.
    bool playing() const;
    // Streams open now (bounded by kMaxStreams).
    std::size_t openStreams() const { return streams_.size(); }
    static constexpr std::size_t kMaxStreams = 16;

    // Used by the class files.
    static ScriptVideo* of(script::Vm& vm);
    script::Vm& vm() { return vm_; }
    struct Stream {
        script::Object* object = nullptr;  // rooted while open
        std::shared_ptr<NetStream> stream;
        int loadId = 0;
        double bufferTime = 0.1;
    };
    // The stream of a NetStream object, made on first use (null past the limit).
    Stream* streamOf(script::Object* object, bool make);
    void play(Stream& s, const std::string& url);
    void close(script::Object* object);
    AttachedVideo* attachedOf(script::ClipRef& video, bool make);
    // A NetConnection's status, delivered at the next tick.
    void queueStatus(script::Object* target, std::string code, std::string level);

  private:
    void feedArrived();
    void giveSound(NetStream& stream);
    void deliver(script::Object* target, const NetStatus& status);
    void deliverMetadata(script::Object* target, const FlvMetadata& metadata);
    void deliverEvent(script::Object* target, const StreamEvent& event);

    script::Vm& vm_;
    StreamLoader& loader_;
    NetStreamLimits limits_;
    std::map<script::Object*, Stream> streams_;
    std::map<std::uint64_t, script::ClipRef*> videos_;  // rooted while on stage
    AttachedVideos attached_;
    struct Queued {
        script::Object* target;  // rooted until delivered
        NetStatus status;
    };
    std::vector<Queued> queued_;
    struct Arrived {
        int id;
        std::vector<std::uint8_t> bytes;
        std::int64_t total;
        int end;  // 0 more to come, 1 whole, -1 failed
    };
    std::vector<Arrived> arrived_;
    double clockMs_ = -1;
    SoundPlace soundPlace_;
    std::uint64_t soundKeys_ = 0;
};

void installNetClasses(script::Vm& vm);
void installVideoClass(script::Vm& vm);

}  // namespace swf::video
