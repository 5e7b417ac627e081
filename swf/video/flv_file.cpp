/*
 * Turns the bytes of a whole FLV file into an index for playing it. The bytes go through a reader
 * piece by piece, and each tag that comes out is sorted by type: the first readable onMetaData is
 * decoded, audio is counted, and video is recorded as a view into the caller's bytes. Header,
 * failure and warnings are copied from the reader once it has ended.
 */
#include "swf/video/flv_file.h"

#include <algorithm>

#include "swf/format/error.h"

namespace swf::video {

namespace {

// A property that is absent or not of type Number gives the fallback, so a width sent as a string
// reads as 0.
double numberAt(const amf0::Value& v, std::string_view name, double fallback = 0) {
    const amf0::Value* m = v.find(name);
    return m && m->type == amf0::Type::Number ? m->number : fallback;
}

}  // namespace

std::optional<FlvMetadata> readMetadata(std::span<const std::uint8_t> body) {
    try {
        amf0::Decoder decoder(body);
        const amf0::Value name = decoder.readValue();
        if (!name.isString() || name.text != "onMetaData") return std::nullopt;
        amf0::Value values = decoder.readValue();
        if (values.type != amf0::Type::Object && values.type != amf0::Type::EcmaArray)
            return std::nullopt;
        FlvMetadata m;
        m.duration = numberAt(values, "duration");
        m.width = numberAt(values, "width");
        m.height = numberAt(values, "height");
        m.frameRate = numberAt(values, "framerate");
        m.videoCodecId = numberAt(values, "videocodecid", -1);
        m.audioCodecId = numberAt(values, "audiocodecid", -1);
        m.values = std::move(values);
        return m;
    } catch (const FormatError&) {
        return std::nullopt;
    }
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
        // Later passes may come here again, which only sets the same flag. Empty input gets here
        // on the first pass, and next() then sets the failure that ends the loop.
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
                // Past the limit the loop goes on, so later audio tags are still counted.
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
