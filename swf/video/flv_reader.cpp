/*
 * Cuts a byte stream that arrives in pieces into FLV tags. feed() appends to a buffer, next()
 * parses the file header first and then gives one tag per call, and consumed bytes stay in place
 * until a later feed() erases them, which keeps a returned body readable meanwhile. finish()
 * changes how a short remainder is treated: before it, next() waits for more bytes; after it, the
 * remainder is a last tag, a cut-off tag or a failure.
 */
#include "swf/video/flv_reader.h"

#include <algorithm>

namespace swf::video {

namespace {

constexpr std::size_t kHeaderSize = 9, kTagHeaderSize = 11, kTrailerSize = 4;
// The header's data offset may point past extra header bytes; more than this is not a header.
constexpr std::uint32_t kMaxDataOffset = 1 << 16;
constexpr std::size_t kMaxWarnings = 32;

// Big-endian: the three bytes 00 01 2C give 300.
std::uint32_t be(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

}  // namespace

FlvReader::FlvReader(FlvLimits limits) : limits_(limits) {}

void FlvReader::feed(std::span<const std::uint8_t> bytes) {
    if (finished_ || !failure_.empty()) return;
    if (skipping_) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(skipping_, bytes.size()));
        skipping_ -= n;
        position_ += n;
        bytes = bytes.subspan(n);
    }
    // Read bytes are dropped before new ones are added, so the buffer holds one tag or so.
    if (start_ > 0 && (start_ >= buffer_.size() / 2 || start_ > (1 << 20))) {
        // Erasing only when half the buffer has been read, or over 1 MiB of it, avoids shifting
        // the unread bytes for each small piece. position_ stays as it is, since buffer_[start_]
        // is still the same byte of the file.
        buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void FlvReader::finish() {
    finished_ = true;
}

bool FlvReader::ended() const {
    if (!failure_.empty()) return true;
    // Finished in mid-skip means the rest of that tag will not come. Without a header the answer
    // is false, so that next() runs once more and either reads the header or sets failure_.
    if (!finished_ || skipping_) return finished_;
    return header_ ? buffered() < kTagHeaderSize : false;
}

void FlvReader::warn(const std::string& message) {
    if (warnings_.size() < kMaxWarnings &&
        std::find(warnings_.begin(), warnings_.end(), message) == warnings_.end())
        warnings_.push_back(message);
}

void FlvReader::consume(std::size_t n) {
    start_ += n;
    position_ += n;
}

bool FlvReader::readHeader() {
    const std::uint8_t* p = buffer_.data() + start_;
    if (buffered() < kHeaderSize) {
        if (finished_) failure_ = "not an FLV file: too short";
        return false;
    }
    if (p[0] != 'F' || p[1] != 'L' || p[2] != 'V') {
        failure_ = "not an FLV file";
        return false;
    }
    std::uint32_t dataOffset = be(p + 5, 4);
    if (dataOffset < kHeaderSize || dataOffset > kMaxDataOffset) {
        warn("header's data offset ignored");
        dataOffset = kHeaderSize;
    }
    // Nothing is consumed until header and trailer are both in, so a later call can start again
    // from the first byte.
    if (buffered() < dataOffset + kTrailerSize) {
        if (finished_) failure_ = "not an FLV file: too short";
        return false;
    }
    FlvHeader h;
    h.version = p[3];
    h.hasAudio = p[4] & 0x04;
    h.hasVideo = p[4] & 0x01;
    header_ = h;
    consume(dataOffset + kTrailerSize);  // and the first "previous tag size", always 0
    return true;
}

std::optional<FlvTag> FlvReader::next() {
    if (!failure_.empty() || skipping_) return std::nullopt;
    if (!header_ && !readHeader()) return std::nullopt;
    while (buffered() >= kTagHeaderSize) {
        const std::uint8_t* p = buffer_.data() + start_;
        const std::uint32_t size = be(p + 1, 3);
        const int type = p[0] & 0x1F;
        const bool encrypted = p[0] & 0x20;
        if (size > limits_.maxTagSize) {
            warn("tag larger than the limit skipped");
            // The buffered part is consumed now and feed() passes over the rest. With 1000000
            // bytes held of a tag whose body is 20971520, whole is 20971535 and skipping_ becomes
            // 19971535.
            const std::uint64_t whole = kTagHeaderSize + std::uint64_t(size) + kTrailerSize;
            const std::size_t here = std::size_t(std::min<std::uint64_t>(whole, buffered()));
            consume(here);
            skipping_ = whole - here;
            return std::nullopt;
        }
        const std::size_t whole = kTagHeaderSize + size + kTrailerSize;
        // After finish() a last tag may lack its 4-byte trailer: a 100-byte body makes whole 115,
        // and 111 bytes are enough.
        const bool last = finished_ && buffered() >= whole - kTrailerSize;
        if (buffered() < whole && !last) {
            if (finished_) {
                warn("last tag cut off");
                // Emptying the buffer makes ended() true.
                consume(buffered());
            }
            return std::nullopt;
        }
        FlvTag tag;
        tag.type = static_cast<FlvTagType>(type);
        // The fourth byte is the highest one: 00 00 10 followed by 01 gives 0x01000010.
        tag.timestamp = be(p + 4, 3) | std::uint32_t(p[7]) << 24;
        tag.offset = position_;
        tag.body = {p + kTagHeaderSize, size};
        if (buffered() >= whole) {
            if (be(p + kTagHeaderSize + size, 4) != kTagHeaderSize + size)
                warn("tag sizes disagree");
            consume(whole);
        } else {
            consume(whole - kTrailerSize);
        }
        if (encrypted) {
            warn("encrypted tag skipped");
            continue;
        }
        if (type != int(FlvTagType::Audio) && type != int(FlvTagType::Video) &&
            type != int(FlvTagType::Script)) {
            warn("unknown tag skipped");
            continue;
        }
        return tag;
    }
    if (finished_ && buffered() > 0) {
        warn("last tag cut off");
        consume(buffered());
    }
    return std::nullopt;
}

}  // namespace swf::video
