#pragma once

// Video for tests: FLV files built tag by tag, and the movie
// tags that embed a video stream (DefineVideoStream, VideoFrame), with a movie that shows one
// stream frame per movie frame as a Flash-made movie does.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "swf_writer.h"
#include "timeline_tags.h"

namespace swf::testing {

class FlvBuilder {
  public:
    explicit FlvBuilder(bool audio = false, bool video = true);
    // A tag with the given type, time and body; `previousSize` (if not -1) is written as the
    // tag's trailing size instead of the true one.
    FlvBuilder& tag(std::uint8_t type, std::uint32_t timestamp, const Bytes& body,
                    std::int64_t previousSize = -1);
    // A video tag: frame type and codec in the first byte, then the packet.
    FlvBuilder& video(std::uint32_t timestamp, int frameType, int codec, const Bytes& packet);
    // A script tag (its AMF0 values already encoded).
    FlvBuilder& script(const Bytes& body);
    FlvBuilder& raw(const Bytes& bytes);
    const Bytes& bytes() const { return out_; }

  private:
    Bytes out_;
};

// Movie tag bodies.
Bytes defineVideoStream(std::uint16_t id, std::uint16_t frameCount, std::uint16_t width,
                        std::uint16_t height, int codec, int deblocking = 0,
                        bool smoothing = false);
Bytes videoFrame(std::uint16_t streamId, std::uint16_t frameNumber, const Bytes& data);

struct EmbeddedVideo {
    std::uint16_t id = 1;
    int width = 0, height = 0, codec = 2;
    int deblocking = 0;
    bool smoothing = false;
    std::uint32_t background = 0xFFFFFF;  // the stage's colour, 0xRRGGBB
    std::vector<Bytes> frames;            // one packet per movie frame
};
// The stream defined in the first frame and placed at depth 1 with `place` (its character
// and depth are filled in), each movie frame carrying one VideoFrame and a move setting the
// ratio to the frame's number. The stage is the video's size unless given.
Bytes embeddedVideoMovie(const EmbeddedVideo& video, Place place = {}, Rect stage = {},
                         double frameRate = 10);

// A movie that plays `url` through a NetStream (on a NetConnection to null) attached to a
// Video instance named "screen" at depth 1 (a stream of the given size with no frames of its
// own, filling the stage), with a white background. Its first frame traces each status as
// "status CODE", onMetaData as "metadata WIDTH", then runs `actions` (assembler text; the
// stream is _root.ns); the movie has `frames` frames and stops at the last.
Bytes netStreamMovie(const std::string& url, int width, int height, int frames = 60,
                     double frameRate = 10, const std::string& actions = "");

}  // namespace swf::testing
