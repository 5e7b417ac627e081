#pragma once

// Video instances on stage: each shows the picture of the frame its ratio names in its stream
// (the stream's VideoFrame tags, from every timeline of the movie), scaled to the size the
// stream declares, through the matrix and colour transform like a bitmap. Each instance has its
// own swf::video::Playback, so the same stream placed twice plays twice; instances not drawn
// in a picture are forgotten after it.
//
// By default pictures are decoded while drawing, so every drawing of a frame is the same
// picture (what quelmar-render needs). decodeInBackground() moves decoding to a thread of its
// own: drawing then shows the newest picture ready and the callback says when another is.
//
// Deblocking (video::Deblocking) follows the stream's flag, a script's Video.deblocking and the
// quality (off at low quality); smoothing follows the stream's flag or Video.smoothing, at high
// quality and better.

#include <QPainter>
#include <QTransform>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "swf/format/definitions.h"
#include "swf/render/paint_context.h"
#include "swf/render/render_warnings.h"
#include "swf/video/attached_video.h"
#include "swf/video/decode_worker.h"
#include "swf/video/playback.h"

namespace swf {
struct Movie;
class DisplayObject;
}  // namespace swf

namespace swf::render {

class VideoDrawing {
  public:
    VideoDrawing(const Movie& movie, RenderWarnings& warnings);
    ~VideoDrawing();

    // `ready` is called on the decoding thread when a frame asked for is ready to be drawn.
    void decodeInBackground(std::function<void()> ready);
    // What scripts attached to video instances (NetStreams, clear, smoothing); not owned.
    void showAttached(const video::AttachedVideos* attached) { attached_ = attached; }

    // `matrix` maps the instance's twips to device pixels.
    void draw(QPainter& painter, const DisplayObject& instance, const VideoStreamDefinition& video,
              const QTransform& matrix, const PaintContext& context);
    // After each picture: instances not drawn in it are dropped.
    void endPicture();

    // Live instances more than this draw nothing, so a movie cannot make decoders without end.
    static constexpr std::size_t kMaxInstances = 16;

  private:
    std::vector<video::EncodedFrame> framesOf(const VideoStreamDefinition& video);
    // The picture of a NetStream attached to the instance; null when there is none to show.
    QImage streamPicture(const DisplayObject& instance, const video::AttachedVideo& shown,
                         video::Deblocking deblocking);
    static void paintScaled(QPainter& painter, const QImage& image, const VideoStreamDefinition& v,
                            const QTransform& matrix, const PaintContext& context, bool smoothing);

    const Movie& movie_;
    RenderWarnings& warnings_;
    std::function<void()> ready_;
    const video::AttachedVideos* attached_ = nullptr;
    // Declared before the playbacks, so that it outlives them.
    std::unique_ptr<video::DecodeWorker> worker_;
    struct Instance {
        std::shared_ptr<video::Playback> playback;
        bool drawn = false;
        std::size_t framesSeen = 0;  // the main timeline's length when its frames were set
    };
    std::unordered_map<std::uint64_t, Instance> instances_;
    // Frames of each stream, and the main timeline's length they were gathered at (a movie
    // still arriving grows).
    std::unordered_map<std::uint16_t, std::vector<video::EncodedFrame>> frames_;
    std::size_t framesSeen_ = 0;
};

}  // namespace swf::render
