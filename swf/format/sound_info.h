#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace swf {

enum class SoundFormat : std::uint8_t {
    UncompressedNativeEndian = 0,
    Adpcm = 1,
    Mp3 = 2,
    UncompressedLittleEndian = 3,
    Nellymoser16k = 4,
    Nellymoser8k = 5,
    Nellymoser = 6,
    Aac = 10,  // FLV files only
    Speex = 11,
};

// Sample rate code 0..3: 5512.5, 11025, 22050, 44100 Hz.
int soundRateHz(std::uint8_t rateCode);

struct SoundEnvelopePoint {
    std::uint32_t position44 = 0;                 // in samples at 44.1 kHz
    std::uint16_t leftLevel = 0, rightLevel = 0;  // 0..32768
};

// How a sound is started: by StartSound, StartSound2 and button sounds.
struct SoundInfo {
    bool syncStop = false, syncNoMultiple = false;
    std::optional<std::uint32_t> inPoint, outPoint;
    std::uint16_t loopCount = 1;
    std::vector<SoundEnvelopePoint> envelope;
};

}  // namespace swf
