#pragma once

// A whole FLV file read into what playing it needs: the header, the onMetaData values and an
// index of the video packets (views into the file's bytes, which must outlive the index).
// Audio tags are counted; playing their sound is left to the sound output.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "swf/format/amf0.h"
#include "swf/video/flv_reader.h"

namespace swf::video {

struct FlvMetadata {
    double duration = 0;  // seconds
    double width = 0, height = 0, frameRate = 0;
    double videoCodecId = -1, audioCodecId = -1;
    amf0::Value values;  // everything the script tag holds
};

// Reads onMetaData from a script tag's body; nothing for other script tags or damage.
std::optional<FlvMetadata> readMetadata(std::span<const std::uint8_t> scriptBody);

struct FlvVideoPacket {
    std::uint32_t timestamp = 0;  // milliseconds
    bool key = false;
    std::uint8_t codec = 0;
    std::span<const std::uint8_t> packet;  // the tag's body after its first byte

    // False for H.264's configuration and end-of-sequence packets, which the decoder needs
    // but which give no picture.
    bool carriesPicture() const { return codec != 7 || (!packet.empty() && packet[0] == 1); }
};

struct FlvIndexLimits {
    FlvLimits reader;
    // An hour and a half at 60 frames a second; more are left out (and said so).
    std::size_t maxVideoPackets = std::size_t{1} << 19;
};

struct FlvFile {
    FlvHeader header;
    std::optional<FlvMetadata> metadata;
    std::vector<FlvVideoPacket> video;
    std::size_t audioTags = 0;
    std::string failure;  // not an FLV at all
    std::vector<std::string> warnings;
};

FlvFile indexFlv(std::span<const std::uint8_t> bytes, const FlvIndexLimits& limits = {});

}  // namespace swf::video
