#pragma once

// Reads FLV files (header, then audio, video and script tags) from bytes that may arrive in
// pieces, a tag at a time, holding no more than the tag being read:
//
//   swf::video::FlvReader reader;
//   reader.feed(bytes);            // as often as bytes arrive; finish() after the last
//   while (auto tag = reader.next()) { ... tag->body ... }
//
// Damage never throws: a file that is not FLV ends the reader with failure() set; a tag
// whose sizes disagree is read by its own size and noted; unknown, encrypted and oversized
// tags are skipped (an oversized one without its bytes ever being held); a tag cut off by the
// end of the data is dropped. warnings() says what was met, each kind once.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace swf::video {

enum class FlvTagType : std::uint8_t { Audio = 8, Video = 9, Script = 18 };

struct FlvHeader {
    int version = 1;
    bool hasAudio = false, hasVideo = false;
};

struct FlvTag {
    FlvTagType type = FlvTagType::Video;
    std::uint32_t timestamp = 0;  // milliseconds
    std::uint64_t offset = 0;     // of the tag header in the file
    // Valid until the next call of feed() or next().
    std::span<const std::uint8_t> body;

    // Video tags: the frame type (1 key, 2 inter, 3 disposable, 4 generated key, 5 command)
    // and codec in the first byte, then the codec's packet.
    int frameType() const { return body.empty() ? 0 : body[0] >> 4; }
    int codecId() const { return body.empty() ? 0 : body[0] & 0x0F; }
    bool isKeyFrame() const { return frameType() == 1 || frameType() == 4; }
    std::span<const std::uint8_t> packet() const { return body.empty() ? body : body.subspan(1); }
};

struct FlvLimits {
    // Larger tags are skipped: no FLV of this era has a frame this large.
    std::size_t maxTagSize = std::size_t{16} << 20;
};

class FlvReader {
  public:
    explicit FlvReader(FlvLimits limits = {});

    void feed(std::span<const std::uint8_t> bytes);
    // No more bytes will come.
    void finish();
    // The next whole tag; nothing when more bytes are needed or the stream is over.
    std::optional<FlvTag> next();

    const std::optional<FlvHeader>& header() const { return header_; }
    // Nothing more will come out: finished and read to the end, or not an FLV.
    bool ended() const;
    const std::string& failure() const { return failure_; }
    const std::vector<std::string>& warnings() const { return warnings_; }
    // Bytes of the file read so far, and held waiting for the rest of a tag.
    std::uint64_t position() const { return position_; }
    std::size_t buffered() const { return buffer_.size() - start_; }

  private:
    bool readHeader();
    void warn(const std::string& message);
    void consume(std::size_t n);

    FlvLimits limits_;
    std::vector<std::uint8_t> buffer_;
    std::size_t start_ = 0;       // bytes of buffer_ already read
    std::uint64_t position_ = 0;  // file offset of buffer_[start_]
    std::uint64_t skipping_ = 0;  // bytes of an oversized tag still to pass over
    bool finished_ = false;
    std::optional<FlvHeader> header_;
    std::string failure_;
    std::vector<std::string> warnings_;
};

}  // namespace swf::video
