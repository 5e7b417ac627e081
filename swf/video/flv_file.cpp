#include "swf/video/flv_file.h"

#include <algorithm>

namespace swf::video {

std::optional<FlvMetadata> readMetadata(std::span<const std::uint8_t> body) {
    auto name = readAmf0(body);
    if (!name || name->type != AmfValue::Type::String || name->string != "onMetaData")
        return std::nullopt;
    auto values = readAmf0(body);
    if (!values ||
        (values->type != AmfValue::Type::Object && values->type != AmfValue::Type::Array))
        return std::nullopt;
    FlvMetadata m;
    m.duration = values->numberAt("duration");
    m.width = values->numberAt("width");
    m.height = values->numberAt("height");
    m.frameRate = values->numberAt("framerate");
    m.videoCodecId = values->numberAt("videocodecid", -1);
    m.audioCodecId = values->numberAt("audiocodecid", -1);
    m.values = std::move(*values);
    return m;
}

FlvFile indexFlv(std::span<const std::uint8_t> bytes, const FlvIndexLimits& limits) {
    FlvFile file;
    FlvReader reader(limits.reader);
    bool full = false;
    // Fed in pieces so that the reader holds little more than a tag at a time.
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    for (std::size_t at = 0; !reader.ended();) {
        if (at < bytes.size()) {
            const std::size_t n = std::min(kPiece, bytes.size() - at);
            reader.feed(bytes.subspan(at, n));
            at += n;
        }
        if (at >= bytes.size()) reader.finish();
        while (auto tag = reader.next()) {
            // The body again, as a view into the caller's bytes rather than the reader's.
            const auto body = bytes.subspan(std::size_t(tag->offset) + 11, tag->body.size());
            if (tag->type == FlvTagType::Script && !file.metadata) {
                file.metadata = readMetadata(body);
            } else if (tag->type == FlvTagType::Audio) {
                ++file.audioTags;
            } else if (tag->type == FlvTagType::Video && !body.empty()) {
                if (tag->frameType() == 5) continue;  // a command, not a picture
                if (file.video.size() >= limits.maxVideoPackets) {
                    full = true;
                    continue;
                }
                FlvVideoPacket v;
                v.timestamp = tag->timestamp;
                v.key = tag->isKeyFrame();
                v.codec = std::uint8_t(tag->codecId());
                v.packet = body.subspan(1);
                file.video.push_back(v);
            }
        }
    }
    if (reader.header()) file.header = *reader.header();
    file.failure = reader.failure();
    file.warnings = reader.warnings();
    if (full) file.warnings.push_back("too many video frames; the rest left out");
    return file;
}

}  // namespace swf::video
