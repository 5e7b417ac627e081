#include "swf/video/playback.h"

#include <algorithm>
#include <optional>

namespace swf::video {

namespace {

// Tiny pictures are cheap to keep but each costs a look through the cache when one is dropped.
constexpr std::size_t kMaxCachedPictures = 1024;

QImage toImage(Picture&& picture) {
    auto* pixels = new std::vector<std::uint32_t>(std::move(picture.pixels));
    return QImage(
        reinterpret_cast<uchar*>(pixels->data()), picture.width, picture.height,
        qsizetype(picture.stride) * 4,
        picture.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied,
        [](void* p) { delete static_cast<std::vector<std::uint32_t>*>(p); }, pixels);
}

}  // namespace

Playback::Playback(PlaybackOptions options, std::vector<EncodedFrame> frames)
    : options_(options), deblocking_(options.decoder.deblocking), decoder_(options.decoder) {
    setFrames(std::move(frames));
}

void Playback::setFrames(std::vector<EncodedFrame> frames) {
    std::lock_guard lock(mutex_);
    frames_ = std::move(frames);
    keys_.clear();
    for (std::size_t i = 0; i < frames_.size(); ++i)
        if (frames_[i].key) keys_.push_back(int(i));
}

void Playback::addFrames(const std::vector<EncodedFrame>& more) {
    std::lock_guard lock(mutex_);
    for (const EncodedFrame& f : more) {
        if (!frames_.empty() && f.number <= frames_.back().number) continue;
        if (f.key) keys_.push_back(int(frames_.size()));
        frames_.push_back(f);
    }
}

void Playback::setSetupPacket(std::vector<std::uint8_t> packet) {
    std::lock_guard lock(mutex_);
    // Frames decoded already keep the decoder's set-up; the next reset takes this one.
    setup_ = std::move(packet);
}

void Playback::setDeblocking(Deblocking deblocking) {
    std::lock_guard lock(mutex_);
    if (deblocking_ == deblocking) return;
    deblocking_ = deblocking;
    restart_ = true;
    ++generation_;
    cache_.clear();
    cacheBytes_ = 0;
}

std::size_t Playback::frameCount() const {
    std::lock_guard lock(mutex_);
    return frames_.size();
}

QSize Playback::pictureSize() const {
    std::lock_guard lock(mutex_);
    return size_;
}

std::size_t Playback::cachedBytes() const {
    std::lock_guard lock(mutex_);
    return cacheBytes_;
}

int Playback::indexFor(int number) const {
    auto it = std::upper_bound(frames_.begin(), frames_.end(), number,
                               [](int n, const EncodedFrame& f) { return n < f.number; });
    return int(it - frames_.begin()) - 1;
}

int Playback::previousKey(int index) const {
    auto it = std::upper_bound(keys_.begin(), keys_.end(), index);
    // Without a key frame before it, decoding starts at the stream's first frame.
    return it == keys_.begin() ? 0 : *(it - 1);
}

const QImage* Playback::cached(int index) {
    auto it = cache_.find(index);
    if (it == cache_.end()) return nullptr;
    it->second.used = ++clock_;
    return &it->second.image;
}

void Playback::store(int index, QImage image) {
    auto [it, added] = cache_.try_emplace(index);
    if (!added) cacheBytes_ -= std::size_t(it->second.image.sizeInBytes());
    it->second = {std::move(image), ++clock_};
    cacheBytes_ += std::size_t(it->second.image.sizeInBytes());
    // The newest picture stays whatever its size; older ones go, least recently used first.
    while ((cacheBytes_ > options_.cacheBytes || cache_.size() > kMaxCachedPictures) &&
           cache_.size() > 1) {
        auto oldest = cache_.end();
        for (auto e = cache_.begin(); e != cache_.end(); ++e)
            if (e->first != index &&
                (oldest == cache_.end() || e->second.used < oldest->second.used))
                oldest = e;
        cacheBytes_ -= std::size_t(oldest->second.image.sizeInBytes());
        cache_.erase(oldest);
    }
}

// One packet towards `target`: the next one after the last fed if that reaches the target
// without passing a key frame, else the key frame at or before the target after a reset.
void Playback::decodeStep(int target) {
    EncodedFrame frame;
    std::vector<std::uint8_t> setup;
    int next;
    std::optional<Deblocking> deblocking;
    std::uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        if (restart_) {
            restart_ = false;
            deblocking = deblocking_;
            fed_ = -1;
        }
        generation = generation_;
        const int key = previousKey(target);
        if (fed_ >= key && fed_ < target) {
            next = fed_ + 1;
        } else {
            next = key;
            fed_ = -1;
        }
        frame = frames_[std::size_t(next)];
        if (fed_ < 0) setup = setup_;
    }
    if (deblocking) decoder_.setDeblocking(*deblocking);
    if (fed_ < 0) {
        decoder_.reset();
        last_ = QImage();
        Picture none;
        if (!setup.empty()) decoder_.decode(setup, true, none);
    }
    Picture picture;
    if (decoder_.decode(frame.data, frame.key, picture)) last_ = toImage(std::move(picture));
    ++decoded_;
    fed_ = next;
    std::lock_guard lock(mutex_);
    if (!last_.isNull()) size_ = last_.size();
    // Decoded the way that was asked for before a change: not kept.
    if (generation == generation_) store(next, last_);
}

QImage Playback::pictureAt(int number) {
    int target;
    {
        std::lock_guard lock(mutex_);
        target = indexFor(number);
        if (target < 0) return {};
        if (const QImage* image = cached(target)) return *image;
    }
    // Each step moves the decoder one frame nearer, so this ends within the frames from the
    // previous key frame to the target.
    for (;;) {
        decodeStep(target);
        std::lock_guard lock(mutex_);
        if (const QImage* image = fed_ == target ? cached(target) : nullptr) return *image;
    }
}

QImage Playback::request(int number, bool* exact) {
    std::function<void()> wake;
    QImage out;
    {
        std::lock_guard lock(mutex_);
        const int target = indexFor(number);
        if (exact) *exact = target < 0;
        if (target < 0) {
            wanted_ = -1;
            shown_ = QImage();
            return {};
        }
        if (const QImage* image = cached(target)) {
            shown_ = *image;
            delivered_ = target;
            wanted_ = -1;
            if (exact) *exact = true;
        } else {
            wanted_ = target;
        }
        out = shown_;
        wake = wake_;
    }
    // Woken either way: a frame shown from the cache may have frames to decode after it.
    if (wake) wake();
    return out;
}

void Playback::setReadyCallback(std::function<void()> ready) {
    std::lock_guard lock(mutex_);
    ready_ = std::move(ready);
}

bool Playback::work() {
    int target = -1;
    bool ahead = false;
    {
        std::lock_guard lock(mutex_);
        if (wanted_ >= 0) {
            target = wanted_;
        } else if (delivered_ >= 0) {
            for (int i = 1; i <= options_.decodeAhead; ++i) {
                const int n = delivered_ + i;
                if (n >= int(frames_.size())) break;
                if (!cache_.count(n)) {
                    target = n;
                    ahead = true;
                    break;
                }
            }
        }
    }
    if (target < 0) return false;
    decodeStep(target);
    std::function<void()> ready;
    {
        std::lock_guard lock(mutex_);
        const QImage* image = fed_ == target ? cached(target) : nullptr;
        if (!ahead && image && wanted_ == target) {
            wanted_ = -1;
            delivered_ = target;
            shown_ = *image;
            ready = ready_;
        }
    }
    if (ready) ready();
    return true;
}

}  // namespace swf::video
