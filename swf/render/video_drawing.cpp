#include "swf/render/video_drawing.h"

#include <algorithm>

#include "swf/format/movie.h"
#include "swf/player/display_list.h"
#include "swf/render/image_painter.h"
#include "swf/video/key_frame.h"
#include "swf/video/net_stream.h"

namespace swf::render {

namespace {

void gather(const Timeline& timeline, std::uint16_t id, std::vector<video::EncodedFrame>& out) {
    for (const Frame& frame : timeline.frames)
        for (const ControlTag& tag : frame.tags)
            if (const auto* f = std::get_if<VideoFrame>(&tag); f && f->streamId == id)
                out.push_back({f->frameNumber, false, f->data});
}

// How pictures are deblocked. A script's setting (Video.deblocking) other than 0 wins over the
// stream's; 1 is off and 2 to 6 ever stronger (video/deblocking.h); left to the pictures,
// they are deblocked as coded except at low quality, where drawing fast comes first.
video::Deblocking deblocks(const video::AttachedVideo* shown, const VideoStreamDefinition& v,
                           Quality quality) {
    const int setting = shown && shown->deblocking.value_or(0) ? *shown->deblocking : v.deblocking;
    if (setting >= 1) return video::deblockingLevel(setting);
    return quality == Quality::Low ? video::Deblocking::Off : video::Deblocking::AsCoded;
}

}  // namespace

VideoDrawing::VideoDrawing(const Movie& movie, RenderWarnings& warnings)
    : movie_(movie), warnings_(warnings) {}

VideoDrawing::~VideoDrawing() {
    instances_.clear();
    worker_.reset();
}

void VideoDrawing::decodeInBackground(std::function<void()> ready) {
    ready_ = std::move(ready);
    instances_.clear();  // made again, served by the worker
    if (!worker_) worker_ = std::make_unique<video::DecodeWorker>();
}

std::vector<video::EncodedFrame> VideoDrawing::framesOf(const VideoStreamDefinition& v) {
    if (movie_.timeline.frames.size() != framesSeen_) {
        frames_.clear();
        framesSeen_ = movie_.timeline.frames.size();
    }
    auto [it, added] = frames_.try_emplace(v.id);
    if (!added) return it->second;
    std::vector<video::EncodedFrame>& frames = it->second;
    gather(movie_.timeline, v.id, frames);
    for (const auto& [id, d] : movie_.dictionary.entries())
        if (const auto* sprite = std::get_if<SpriteDefinition>(&d))
            gather(sprite->timeline, v.id, frames);
    // In frame order; a number given twice keeps its first frame.
    std::stable_sort(frames.begin(), frames.end(),
                     [](const auto& a, const auto& b) { return a.number < b.number; });
    frames.erase(std::unique(frames.begin(), frames.end(),
                             [](const auto& a, const auto& b) { return a.number == b.number; }),
                 frames.end());
    for (auto& f : frames) f.key = video::isKeyFrame(video::Codec(v.codec), f.data);
    return frames;
}

QImage VideoDrawing::streamPicture(const DisplayObject& instance, const video::AttachedVideo& shown,
                                   video::Deblocking deblocking) {
    const int index = shown.stream->frameIndex();
    std::shared_ptr<video::Playback> playback = shown.stream->playback();
    if (index < 0 || !playback || shown.clearedAt == index) return {};
    auto it = instances_.find(instance.id);
    if (it == instances_.end()) {
        if (instances_.size() >= kMaxInstances) {
            warnings_.add("too many videos playing at once", instance.id);
            return {};
        }
        it = instances_.emplace(instance.id, Instance{}).first;
    }
    it->second.drawn = true;
    // One stream shown in two videos decodes once, the way the last one drawn asks.
    playback->setDeblocking(deblocking);
    if (!worker_) return playback->pictureAt(index);
    // A stream played again has a playback of its own.
    if (it->second.playback != playback) {
        worker_->serve(playback);
        playback->setReadyCallback(ready_);
        it->second.playback = playback;
    }
    return playback->request(index);
}

void VideoDrawing::draw(QPainter& painter, const DisplayObject& instance,
                        const VideoStreamDefinition& v, const QTransform& matrix,
                        const PaintContext& context) {
    const video::AttachedVideo* shown = attached_ ? attached_->find(instance.id) : nullptr;
    const bool smoothing = shown && shown->smoothing ? *shown->smoothing : v.smoothing;
    if (shown && shown->detached) return;
    if (shown && shown->stream) {
        const QImage image = streamPicture(instance, *shown, deblocks(shown, v, context.quality));
        if (!image.isNull()) paintScaled(painter, image, v, matrix, context, smoothing);
        return;
    }
    if (shown && shown->clearedAt == instance.ratio) return;
    if (!video::isKnownCodec(v.codec) || v.codec == int(video::Codec::Avc)) {
        warnings_.add("video codec not decoded", v.id);
        return;
    }
    auto it = instances_.find(instance.id);
    if (it == instances_.end()) {
        if (instances_.size() >= kMaxInstances) {
            warnings_.add("too many videos playing at once", instance.id);
            return;
        }
        video::PlaybackOptions options;
        options.decoder.codec = video::Codec(v.codec);
        options.decoder.container = video::Container::Movie;
        options.decoder.width = v.width;
        options.decoder.height = v.height;
        options.decoder.deblocking = deblocks(shown, v, context.quality);
        auto playback = std::make_shared<video::Playback>(options, framesOf(v));
        if (worker_) {
            worker_->serve(playback);
            playback->setReadyCallback(ready_);
        }
        it = instances_.emplace(instance.id, Instance{std::move(playback), false, framesSeen_})
                 .first;
    } else if (it->second.framesSeen != movie_.timeline.frames.size()) {
        it->second.playback->setFrames(framesOf(v));  // more of the movie arrived
        it->second.framesSeen = framesSeen_;
    }
    it->second.drawn = true;
    video::Playback& playback = *it->second.playback;
    playback.setDeblocking(deblocks(shown, v, context.quality));
    const QImage image =
        worker_ ? playback.request(instance.ratio) : playback.pictureAt(instance.ratio);
    if (!image.isNull()) paintScaled(painter, image, v, matrix, context, smoothing);
}

void VideoDrawing::paintScaled(QPainter& painter, const QImage& image,
                               const VideoStreamDefinition& v, const QTransform& matrix,
                               const PaintContext& context, bool smoothing) {
    // The picture fills the size the stream declares, whatever size it was coded at.
    const double w = v.width > 0 ? v.width : image.width();
    const double h = v.height > 0 ? v.height : image.height();
    const QTransform scale =
        QTransform::fromScale(20.0 * w / image.width(), 20.0 * h / image.height());
    paintImage(painter, image, scale * matrix, context.colorTransform,
               smoothing && smoothsBitmaps(context.quality));
}

void VideoDrawing::endPicture() {
    std::erase_if(instances_, [](const auto& entry) { return !entry.second.drawn; });
    for (auto& [id, instance] : instances_) instance.drawn = false;
}

}  // namespace swf::render
