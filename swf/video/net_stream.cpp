/*
 * Runs the clock of a stream whose bytes are still arriving and reports what happens as a queue of
 * notices. feed() and finish() push bytes through the reader, and readTags() passes on audio,
 * script and video tags while raising loaded_, the time reached by the data. checkBuffer()
 * compares loaded_ with time_ to move between Buffering, Playing and Stopped, so methods that
 * change either value or bufferTime_ call it afterwards. advance() moves the clock, and the frame
 * shown is looked up from it.
 */
#include "swf/video/net_stream.h"

#include <algorithm>

namespace swf::video {

NetStream::NetStream(NetStreamLimits limits) : limits_(limits), events_(limits.events) {}

void NetStream::status(const char* code, const char* level) {
    notices_.emplace_back(NetStatus{code, level});
}

void NetStream::giveDueEvents() {
    // Events that fall due while buffering wait until checkBuffer() enters Playing.
    if (state_ != State::Playing) return;
    for (StreamEvent& e : events_.dueBy(time_)) notices_.emplace_back(std::move(e));
}

void NetStream::setSound(std::shared_ptr<sound::MovieSound> sound, std::uint64_t key,
                         std::uint64_t latencyFrames, bool followSound) {
    audio_ = sound ? std::make_unique<FlvAudio>(std::move(sound), key, latencyFrames,
                                                limits_.maxAudioBytes)
                   : nullptr;
    followSound_ = followSound;
}

void NetStream::startSound() {
    if (!audio_ || paused_) return;
    audio_->start(time_);
    audio_->pump(time_);
    // Cleared so that the first position heard after a start counts as movement in advance().
    lastHeard_.reset();
}

void NetStream::stopSound() {
    if (audio_) audio_->stop();
}

void NetStream::play() {
    if (state_ != State::Idle) return;
    state_ = State::Buffering;
    status("NetStream.Play.Start");
    readTags();
    // Tags fed before play() were read while Idle, where checkBuffer() changes nothing, so it has
    // to run now.
    checkBuffer();
}

void NetStream::streamNotFound() {
    status("NetStream.Play.StreamNotFound", "error");
    state_ = State::Closed;
}

void NetStream::feed(std::span<const std::uint8_t> bytes) {
    if (state_ == State::Closed || finished_) return;
    bytesLoaded_ += bytes.size();
    reader_.feed(bytes);
    readTags();
    checkBuffer();
}

void NetStream::finish() {
    if (finished_ || state_ == State::Closed) return;
    reader_.finish();
    readTags();
    finished_ = true;
    checkBuffer();
}

void NetStream::readTags() {
    std::vector<EncodedFrame> added;
    while (auto tag = reader_.next()) {
        loaded_ = std::max(loaded_, double(tag->timestamp));
        if (tag->type == FlvTagType::Audio) {
            if (audio_ && !audio_->add(tag->timestamp, tag->body) && !soundCut_) {
                warnings_.push_back("sound too long; played as far as its budget");
                soundCut_ = true;
            }
            continue;
        }
        if (tag->type == FlvTagType::Script) {
            // Until a tag reads as onMetaData, metadata_ stays empty and the tag is offered to
            // events_ instead; so are the script tags after the one that did.
            if (!metadataRead_ && (metadata_ = readMetadata(tag->body))) {
                metadataRead_ = true;
                events_.addCuePoints(metadata_->values);
            } else if (!events_.addTag(tag->timestamp, tag->body) && events_.cut() && !eventsCut_) {
                warnings_.push_back("too many script events; the rest passed over");
                eventsCut_ = true;
            }
            continue;
        }
        if (tag->type != FlvTagType::Video || tag->body.empty() || tag->frameType() == 5) continue;
        if (!codec_ && isKnownCodec(tag->codecId())) {
            codec_ = tag->codecId();
            PlaybackOptions o;
            o.decoder = {Codec(codec_), Container::Flv};
            playback_ = std::make_shared<Playback>(o, std::vector<EncodedFrame>{});
        }
        if (tag->codecId() != codec_) continue;
        const auto packet = tag->packet();
        if (codec_ == int(Codec::Avc) && !packet.empty() && packet[0] != 1) {
            // H.264's configuration is given to the decoder before any frame it decodes; the
            // end of the sequence (marked as a key frame) shows nothing.
            if (packet[0] == 0) playback_->setSetupPacket({packet.begin(), packet.end()});
            continue;
        }
        if (videoBytes_ + packet.size() > limits_.maxVideoBytes ||
            timestamps_.size() >= limits_.maxVideoFrames) {
            warnings_.push_back("stream too long; played as far as its budget");
            // Ending the stream here makes feed() ignore further bytes and lets checkBuffer() play
            // out what was kept.
            finished_ = true;
            break;
        }
        videoBytes_ += packet.size();
        // Copied because the tag's body lasts only until the reader's next call. Appending to a
        // deque leaves earlier elements where they are.
        bodies_.emplace_back(packet.begin(), packet.end());
        added.push_back({int(timestamps_.size()), tag->isKeyFrame(), bodies_.back()});
        // Kept in order, so that finding the frame of a time is a search.
        timestamps_.push_back(
            std::max(tag->timestamp, timestamps_.empty() ? 0 : timestamps_.back()));
        keys_.push_back(tag->isKeyFrame());
    }
    // The reader fails only before its first tag, so returning here loses no frames.
    if (!reader_.failure().empty() && state_ != State::Closed) {
        status("NetStream.Play.FileStructureInvalid", "error");
        state_ = State::Closed;
        return;
    }
    if (playback_ && !added.empty()) playback_->addFrames(added);
}

double NetStream::bufferLength() const {
    return std::max(0.0, loaded_ - time_) / 1000;
}

double NetStream::currentFps() const {
    if (state_ != State::Playing || paused_) return 0;
    // Counts the frames of the second up to the clock, without its start: at 2000 ms and 40 ms a
    // frame, those from 1040 to 2000 count and 1000 does not, which gives 25.
    const auto end = std::upper_bound(timestamps_.begin(), timestamps_.end(), time_,
                                      [](double t, std::uint32_t ts) { return t < ts; });
    const auto begin = std::upper_bound(timestamps_.begin(), end, time_ - 1000,
                                        [](double t, std::uint32_t ts) { return t < ts; });
    return double(end - begin);
}

std::uint64_t NetStream::bytesTotal() const {
    if (bytesTotal_) return bytesTotal_;
    if (metadata_) {
        const amf0::Value* size = metadata_->values.find("filesize");
        if (size && size->type == amf0::Type::Number && size->number > 0)
            return std::uint64_t(size->number);
    }
    return finished_ ? bytesLoaded_ : 0;
}

// The tests run in order and each sees the state the one before left, so one call can pass through
// several. With 1000 ms loaded, the clock at 950 and bufferTime_ 0.1, a finished stream in
// Buffering gives Buffer.Full and Buffer.Flush at once, then Play.Stop when the clock reaches
// 1000.
void NetStream::checkBuffer() {
    if (state_ == State::Buffering && (finished_ || loaded_ - time_ >= bufferTime_ * 1000)) {
        status("NetStream.Buffer.Full");
        state_ = State::Playing;
        startSound();
        giveDueEvents();
    }
    if (state_ == State::Playing && finished_ && !flushed_ &&
        loaded_ - time_ <= bufferTime_ * 1000) {
        status("NetStream.Buffer.Flush");
        flushed_ = true;
    }
    if (state_ == State::Playing && finished_ && time_ >= loaded_ && !paused_) {
        status("NetStream.Play.Stop");
        status("NetStream.Buffer.Empty");
        state_ = State::Stopped;
        stopSound();
    }
}

void NetStream::advance(double seconds) {
    if (state_ != State::Playing || paused_ || !(seconds > 0)) return;
    std::optional<double> heard = followSound_ && audio_ ? audio_->heardMs() : std::nullopt;
    // The sound leads while it moves; a sound that ended or stalls hands back to the clock.
    if (heard && heard != lastHeard_) {
        // max keeps the clock from running back: at 1060 ms, a heard position of 1030 leaves it at
        // 1060. If the next call hears 1030 again, the sound has stalled and the passed seconds
        // move the clock.
        time_ = std::max(time_, *heard);
    } else {
        time_ += seconds * 1000;
    }
    lastHeard_ = heard;
    time_ = std::min(time_, loaded_);
    // Given before the state may change below, since giveDueEvents() works only in Playing.
    giveDueEvents();
    if (time_ >= loaded_) {
        if (!finished_) {
            status("NetStream.Buffer.Empty");
            state_ = State::Buffering;
            stopSound();
        }
    }
    if (audio_ && state_ == State::Playing) audio_->pump(time_);
    checkBuffer();
}

void NetStream::pause() {
    if (paused_ || state_ == State::Idle || state_ == State::Closed) return;
    // A flag beside the state, so buffering can complete during a pause; startSound() then does
    // nothing and resume() starts the sound.
    paused_ = true;
    stopSound();
    status("NetStream.Pause.Notify");
}

void NetStream::resume() {
    if (!paused_) return;
    paused_ = false;
    status("NetStream.Unpause.Notify");
    if (state_ == State::Playing) startSound();
    checkBuffer();
}

void NetStream::seek(double seconds) {
    if (state_ == State::Idle || state_ == State::Closed) return;
    const double target = std::max(0.0, seconds * 1000);
    if (target > loaded_) {
        // Nothing there to show: the script is told how far it may go, and the clock stays.
        notices_.emplace_back(NetStatus{"NetStream.Seek.InvalidTime", "error", loaded_ / 1000});
        return;
    }
    // The last key frame not after the target: with key frames at 0, 2000 and 4000, seek(3.5) goes
    // to 2000. Without one the clock goes to 0.
    double to = 0;
    for (std::size_t i = 0; i < timestamps_.size() && timestamps_[i] <= target; ++i)
        if (keys_[i]) to = timestamps_[i];
    time_ = to;
    events_.rewind(to);
    flushed_ = false;
    stopSound();
    status("NetStream.Seek.Notify");
    // Set from Stopped as well, so a stream that ended can play again; if enough is loaded,
    // checkBuffer() enters Playing at once.
    state_ = State::Buffering;
    checkBuffer();
}

void NetStream::close() {
    state_ = State::Closed;
    playback_.reset();
    audio_.reset();
}

void NetStream::setBufferTime(double seconds) {
    bufferTime_ = seconds > 0 ? seconds : 0;
    checkBuffer();
}

std::vector<NetNotice> NetStream::takeNotices() {
    return std::exchange(notices_, {});
}

std::vector<NetStatus> NetStream::takeStatus() {
    std::vector<NetStatus> out;
    std::erase_if(notices_, [&](NetNotice& n) {
        NetStatus* s = std::get_if<NetStatus>(&n);
        if (s) out.push_back(std::move(*s));
        return s != nullptr;
    });
    return out;
}

std::optional<FlvMetadata> NetStream::takeMetadata() {
    if (!metadata_ || metadataTaken_) return std::nullopt;
    metadataTaken_ = true;
    // A copy, because bytesTotal() and videoSize() go on using metadata_.
    return metadata_;
}

int NetStream::frameIndex() const {
    if (!playback_ || state_ == State::Idle || state_ == State::Closed) return -1;
    // upper_bound passes over equal times, so the last of them wins: with 0, 40, 40, 80 and the
    // clock at 50 it stops at 3, giving index 2.
    const auto it = std::upper_bound(timestamps_.begin(), timestamps_.end(), time_,
                                     [](double t, std::uint32_t ts) { return t < ts; });
    return int(it - timestamps_.begin()) - 1;
}

QImage NetStream::picture() {
    const int index = frameIndex();
    return index < 0 ? QImage() : playback_->pictureAt(index);
}

QSize NetStream::videoSize() const {
    if (playback_ && !playback_->pictureSize().isEmpty()) return playback_->pictureSize();
    // The upper bound keeps the conversion from double to int in range.
    if (metadata_ && metadata_->width > 0 && metadata_->height > 0 && metadata_->width <= 16384 &&
        metadata_->height <= 16384)
        return QSize(int(metadata_->width), int(metadata_->height));
    return QSize(0, 0);
}

}  // namespace swf::video
