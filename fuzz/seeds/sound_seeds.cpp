/*
 * Encodes short generated tones in several sound formats and frames them as fuzzer inputs. Raw PCM
 * is packed here, while the compressed formats come from the test encoders. Each encoded sound
 * yields two inputs with the same coding byte: mode 0 holds the data whole, mode 1 holds it cut
 * into length-prefixed blocks.
 */
#include "fuzz/seeds/sound_seeds.h"

#include "fuzz/sound_input.h"
#include "sound_fixtures.h"

namespace swf::fuzzing {

namespace {

using testing::Bytes;

// Stream framing: the bytes cut into blocks of at most 255, each after its length.
Bytes asBlocks(const Bytes& data, std::size_t blockSize) {
    Bytes out;
    // blockSize must be 1 to 255: zero would never advance, and the length has one byte. With 200,
    // 450 bytes become blocks of 200, 200 and 50.
    for (std::size_t at = 0; at < data.size(); at += blockSize) {
        const std::size_t n = std::min(blockSize, data.size() - at);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    return out;
}

}  // namespace

std::vector<std::pair<std::string, Bytes>> soundSeedInputs() {
    using testing::tone;
    const auto mono = tone(440, 11025, 1200, 1);
    const auto stereo = tone(440, 11025, 1200, 2, 660);
    Bytes pcm8, pcm16;
    for (std::int16_t s : stereo) {
        // Eight-bit samples are unsigned around 128: -32768 maps to 0, 0 to 128 and 32767 to 255.
        pcm8.push_back(static_cast<std::uint8_t>((s >> 8) + 128));
        pcm16.push_back(static_cast<std::uint8_t>(s & 0xff));
        pcm16.push_back(static_cast<std::uint8_t>((s >> 8) & 0xff));
    }
    // SWF puts a 16-bit seek offset before the MP3 frames; zero skips no samples.
    Bytes mp3 = {0, 0};
    const Bytes frames = testing::encodeWith("libmp3lame", tone(440, 22050, 2000, 1), 22050, 1);
    mp3.insert(mp3.end(), frames.begin(), frames.end());
    std::vector<std::pair<std::string, Bytes>> seeds;
    auto add = [&](const std::string& name, int format, int rate, bool is16, bool st,
                   const Bytes& data) {
        // For pcm8 this is 3 | 1 << 4 | 0x80 = 0x93. The 200-byte cuts ignore codec frame
        // boundaries.
        const std::uint8_t coding = soundCoding(format, rate, is16, st);
        seeds.push_back({"sound-" + name + ".bin", soundInputBytes({coding, 0, data})});
        seeds.push_back(
            {"sound-" + name + "-stream.bin", soundInputBytes({coding, 1, asBlocks(data, 200)})});
    };
    add("pcm8", 3, 1, false, true, pcm8);
    add("pcm16", 0, 1, true, true, pcm16);
    // Two and five bits per code are the ends of the ADPCM range.
    add("adpcm2", 1, 1, true, false, testing::encodeAdpcm(mono, 1, 2));
    add("adpcm5", 1, 1, true, true, testing::encodeAdpcm(stereo, 2, 5));
    add("mp3", 2, 2, true, false, mp3);
    add("nellymoser", 6, 1, true, false, testing::encodeWith("nellymoser", mono, 11025, 1));
    // Speex in SWF runs at 16 kHz whatever the rate code says, hence a 16000 Hz tone beside code
    // 0.
    add("speex", 11, 0, true, false,
        testing::encodeWith("libspeex", tone(440, 16000, 1600, 1), 16000, 1));
    return seeds;
}

}  // namespace swf::fuzzing
