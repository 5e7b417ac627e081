// Damaged sounds give silence or what decodes, in bounded time and memory.

#include <gtest/gtest.h>

#include <random>

#include "sound_fixtures.h"
#include "swf/sound/sound_clip.h"

namespace swf::testing {
namespace {

// Feeds sound clips with random, cut, empty or falsely labelled data and checks that decoding
// finishes with no more frames than the data could give. The table cases share one test that
// builds a clip, prepares it without a practical limit and compares its length with a bound; two
// further tests check exact lengths, for a packet cut short and for a time limit. The noise comes
// from fixed seeds, and the generator's sequence is set by the standard, so each run sees the same
// bytes.
Bytes noise(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    Bytes b(n);
    for (auto& v : b) v = static_cast<std::uint8_t>(random());
    return b;
}

struct DamagedCase {
    std::string name;
    int format, rateCode;
    bool is16Bit, stereo;
    std::uint32_t sampleCount;
    Bytes data;
    // An upper bound, not the expected length: silence passes too, and 0 demands that nothing
    // decodes.
    std::size_t maxFrames;  // at the output rate
};

class DamagedSound : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedSound, DecodesWhatItCanAndEnds) {
    const DamagedCase& c = GetParam();
    sound::SoundClip clip(
        soundDefinition(c.format, c.rateCode, c.is16Bit, c.stereo, c.sampleCount, c.data));
    clip.prepare(SIZE_MAX);
    EXPECT_TRUE(clip.complete());
    EXPECT_LE(clip.length(), c.maxFrames);
}

std::vector<DamagedCase> damagedCases() {
    const Bytes mp3Noise = [] {
        // MP3 sound data starts with a two-byte seek count, here zero, before the frames.
        Bytes b = {0, 0};
        Bytes n = noise(64 * 1024, 1);
        b.insert(b.end(), n.begin(), n.end());
        return b;
    }();
    // Frame headers of MPEG 1 layer III, 32 kbps, 44.1 kHz, over and over with noise bodies:
    // each looks like a frame to a decoder.
    Bytes fakeFrames = {0, 0};
    for (int i = 0; i < 200; ++i) {
        // A frame at these settings takes 144 * 32000 / 44100 = 104 bytes, rounded down, so each
        // next header falls just where a decoder looks for it.
        Bytes frame = noise(104, static_cast<unsigned>(i));
        frame[0] = 0xff, frame[1] = 0xfb, frame[2] = 0x10, frame[3] = 0x00;
        fakeFrames.insert(fakeFrames.end(), frame.begin(), frame.end());
    }
    // The bounds follow from the data, not the claimed count. Three bytes hold one whole 16-bit
    // sample; 6400 Nellymoser bytes are 100 blocks of 64, each giving 256 samples, while 63 bytes
    // are no block at all; an ADPCM byte holds at most four 2-bit codes.
    return {
        // 100 bytes of 8-bit mono at 44.1 kHz claiming a million samples.
        {"PcmCountLargerThanData", 3, 3, false, false, 1'000'000, noise(100, 2), 100},
        {"PcmOddByteOf16Bit", 3, 3, true, false, 10, Bytes{1, 2, 3}, 1},
        {"PcmEmpty", 0, 0, true, true, 1000, {}, 0},
        {"Mp3Noise", 2, 3, true, true, 0xffffffff, mp3Noise, 44100 * 10},
        {"Mp3FakeFrames", 2, 3, true, true, 0xffffffff, fakeFrames, 200 * 1152 + 4096},
        {"Mp3OnlySeekCount", 2, 3, true, true, 1000, Bytes{0x10, 0}, 0},
        {"Mp3OneByte", 2, 3, true, true, 1000, Bytes{7}, 0},
        {"Mp3NegativeSeek", 2, 3, true, true, 1000, Bytes{0xff, 0xff, 1, 2, 3}, 0},
        {"AdpcmNoise", 1, 3, true, true, 0xffffffff, noise(4000, 3), 4000 * 4},
        {"AdpcmOneByte", 1, 3, true, false, 100, Bytes{0xc0}, 0},
        {"NellymoserNoise", 6, 3, true, false, 0xffffffff, noise(6400, 4), 100 * 256 + 4096},
        {"NellymoserPartialBlock", 5, 0, true, false, 1000, noise(63, 5), 0},
        {"SpeexNoise", 11, 0, true, false, 0xffffffff, noise(3000, 6), 44100 * 10},
        {"UnknownFormat7", 7, 3, true, true, 1000, noise(1000, 7), 0},
        {"UnknownFormat15", 15, 3, true, true, 1000, noise(1000, 8), 0},
    };
}

INSTANTIATE_TEST_SUITE_P(Inputs, DamagedSound, ::testing::ValuesIn(damagedCases()),
                         [](const auto& info) { return info.param.name; });

TEST(DamagedSound, AdpcmCutInsideAPacketKeepsTheWholeFrames) {
    const Samples pcm = tone(440, 44100, 5000, 1);
    Bytes data = encodeAdpcm(pcm, 1, 4);
    // The cut gives 1 + (12000 - 24) / 4 = 2995 frames, fewer than the 4096 of a full packet, so
    // no second header enters the count.
    data.resize(1500);
    sound::SoundClip clip(soundDefinition(1, 3, true, false, 5000, data));
    clip.prepare(SIZE_MAX);
    // The first frame is the packet's header (2 + 22 bits), each later one a 4-bit code.
    EXPECT_EQ(clip.length(), 1u + (1500 * 8 - 24) / 4);
    const Samples out(clip.frames(), clip.frames() + 2 * clip.length());
    EXPECT_NEAR(measuredHz(out, 0, 0, clip.length()), 440, 5);
}

TEST(DamagedSound, NoClipOutgrowsItsLimit) {
    const Samples pcm = tone(440, 44100, 44100, 1);
    Bytes data;
    // 8-bit PCM is unsigned: the high byte, -128 to 127, moves up to 0 to 255.
    for (std::int16_t s : pcm) data.push_back(static_cast<std::uint8_t>((s >> 8) + 128));
    sound::ClipLimits limits;
    limits.maxSeconds = 0.1;
    sound::SoundClip clip(soundDefinition(3, 3, false, false, 44100, data), limits);
    clip.prepare(SIZE_MAX);
    // One second of sound is cut to 0.1 * 44100 frames.
    EXPECT_EQ(clip.length(), 4410u);
}

}  // namespace
}  // namespace swf::testing
