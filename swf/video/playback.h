#pragma once

// The pictures of one video instance. A playback holds its stream's encoded frames (views into
// bytes that outlive it), one decoder, and the pictures decoded so far within a byte budget
// (least recently used go first). Asking for a frame decodes onwards from the frame decoded
// last when that reaches it without passing a key frame, and otherwise from the nearest key
// frame at or before it, so seeking back costs a decode from the previous key frame. A frame
// that gives no picture (damage, a missing key frame) shows the last one that did.
//
// Two ways to use it, fixed for its life:
//   - pictureAt(n) decodes on the calling thread and returns the frame's picture;
//   - request(n) with a DecodeWorker: the worker decodes (and decodes the next frames ahead),
//     request() returns what is ready now and the ready callback says when the frame asked
//     for has come.

#include <QImage>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "swf/video/decoder.h"

namespace swf::video {

struct EncodedFrame {
    int number = 0;  // the frame's number in its stream
    bool key = false;
    std::span<const std::uint8_t> data;
};

struct PlaybackOptions {
    DecoderOptions decoder;
    std::size_t cacheBytes = std::size_t{32} << 20;
    int decodeAhead = 2;  // frames decoded ahead of the one asked for, with a worker
};

class Playback : public std::enable_shared_from_this<Playback> {
  public:
    // Frames in ascending number, each number once.
    Playback(PlaybackOptions options, std::vector<EncodedFrame> frames);

    // More frames arrived: the same list grown at its end.
    void setFrames(std::vector<EncodedFrame> frames);
    // More frames arrived, numbered after those held.
    void addFrames(const std::vector<EncodedFrame>& more);
    std::size_t frameCount() const;
    // A packet the decoder is given after every reset, before the frame it starts from (H.264's
    // configuration, which the stream carries once).
    void setSetupPacket(std::vector<std::uint8_t> packet);
    // The codec's deblocking filter on or off (DecoderOptions::deblocking). A change drops
    // the pictures decoded the other way; the next are decoded from their key frame.
    void setDeblocking(Deblocking deblocking);

    // The picture of the last frame numbered at most `number`, decoded now; null before the
    // first frame.
    QImage pictureAt(int number);

    // With a worker: asks for that frame and returns what can be shown now - its picture if
    // decoded, or else the picture returned before. `exact` says which.
    QImage request(int number, bool* exact = nullptr);
    // Called from the worker's thread when a frame asked for has been decoded.
    void setReadyCallback(std::function<void()> ready);
    // The worker's part: one frame decoded; false when nothing is left to do.
    bool work();

    std::size_t cachedBytes() const;
    // The size of the last picture decoded; empty before the first.
    QSize pictureSize() const;
    // Packets the decoder has been fed, for tests and figures.
    std::uint64_t decodedFrames() const { return decoded_; }

  private:
    friend class DecodeWorker;
    int indexFor(int number) const;  // with the lock held
    int previousKey(int index) const;
    void decodeStep(int target);
    void store(int index, QImage image);
    const QImage* cached(int index);

    PlaybackOptions options_;
    mutable std::mutex mutex_;
    std::vector<EncodedFrame> frames_;
    std::vector<int> keys_;  // indices of key frames
    QSize size_;
    std::vector<std::uint8_t> setup_;
    Deblocking deblocking_;
    bool restart_ = false;          // the decoder starts again at a key frame, with deblocking_
    std::uint64_t generation_ = 0;  // counts the changes that drop the cache
    struct Entry {
        QImage image;
        std::uint64_t used = 0;
    };
    std::map<int, Entry> cache_;
    std::size_t cacheBytes_ = 0;
    std::uint64_t clock_ = 0;
    int wanted_ = -1;     // frame index asked for and not yet decoded
    int delivered_ = -1;  // the last frame asked for and decoded
    QImage shown_;
    std::function<void()> ready_;
    std::function<void()> wake_;  // set by the worker

    // The decoder's side: touched by one thread only (the worker, or pictureAt's caller).
    Decoder decoder_;
    int fed_ = -1;  // index of the last frame fed to the decoder since its reset
    QImage last_;   // the last picture it gave
    std::uint64_t decoded_ = 0;
};

}  // namespace swf::video
