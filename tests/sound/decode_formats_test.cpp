// Every sound format decodes, through the clip that plays it, to the tone it was made from:
// frequency, channels and length at the output rate.

#include <gtest/gtest.h>

#include <cmath>

#include "sound_fixtures.h"
#include "swf/sound/sound_clip.h"

namespace swf::testing {
namespace {

// Encodes a known tone in each format, wraps it in a sound definition, decodes it through a clip
// and measures what comes out. formatCases lists the combinations, makeSound turns one into a
// definition, and the parameterised test compares duration and the frequency of both channels with
// the case's tolerances. The enum values go into the definition unchanged as its format codes, so
// they must keep the numbers the SWF format gives them.
enum Fmt {
    kPcmNative = 0,
    kAdpcm = 1,
    kMp3 = 2,
    kPcm = 3,
    kNelly16 = 4,
    kNelly8 = 5,
    kNelly = 6,
    kSpeex = 11
};

struct FormatCase {
    std::string name;
    int format;
    // May differ from the true rate below, as for MP3 and Speex, so a clip that trusted it there
    // would give a wrong pitch or length.
    int rateCode;  // as declared
    double rate;   // the tone's true rate (MP3: the encoder's)
    bool is16Bit, stereo;
    int adpcmBits = 4;
    double hzTolerance = 0.01;
    double lengthTolerance = 0.001;  // seconds
    double seconds = 0.5;
};

// Two different pitches, so that swapped or merged channels fail the test.
constexpr double kLeftHz = 440, kRightHz = 660;

SoundDefinition makeSound(const FormatCase& c) {
    const int channels = c.stereo ? 2 : 1;
    // Rounded to whole frames: half a second at 5512.5 Hz is 2756.25, so 2756 frames, well within
    // the length tolerance.
    const auto frames = static_cast<std::size_t>(std::lround(c.seconds * c.rate));
    const Samples pcm = tone(kLeftHz, c.rate, frames, channels, kRightHz);
    Bytes data;
    auto count = static_cast<std::uint32_t>(frames);
    switch (c.format) {
        case kPcmNative:
        case kPcm:
            for (std::int16_t s : pcm) {
                if (c.is16Bit) {
                    data.push_back(static_cast<std::uint8_t>(s & 0xff));
                    data.push_back(static_cast<std::uint8_t>((s >> 8) & 0xff));
                } else {
                    data.push_back(static_cast<std::uint8_t>((s >> 8) + 128));
                }
            }
            break;
        case kAdpcm:
            data = encodeAdpcm(pcm, channels, c.adpcmBits);
            break;
        case kMp3: {
            int delay = 0;
            const Bytes mp3 =
                encodeWith("libmp3lame", pcm, static_cast<int>(c.rate), channels, &delay);
            // The encoder's delay becomes the seek count in front of the frames, low byte first:
            // 1105 is stored as 0x51, 0x04. Without it the clip would keep the encoder's lead-in
            // and come out too long for the 0.002 second tolerance.
            data = {static_cast<std::uint8_t>(delay & 0xff), static_cast<std::uint8_t>(delay >> 8)};
            data.insert(data.end(), mp3.begin(), mp3.end());
            break;
        }
        case kNelly16:
        case kNelly8:
        case kNelly:
            // Encoded as one channel, so these cases must be mono; a stereo tone would be read as
            // twice as many mono samples.
            data = encodeWith("nellymoser", pcm, static_cast<int>(c.rate), 1);
            break;
        case kSpeex:
            // The encoder is always told 16000, so a Speex case must give that as its rate or the
            // pitch shifts.
            data = encodeWith("libspeex", pcm, 16000, 1);
            break;
    }
    return soundDefinition(c.format, c.rateCode, c.is16Bit, c.stereo, count, data);
}

class DecodeFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DecodeFormat, GivesTheToneAtTheOutputRate) {
    const FormatCase& c = GetParam();
    sound::SoundClip clip(makeSound(c));
    clip.prepare(SIZE_MAX);
    ASSERT_TRUE(clip.complete());
    // A clip's frames are interleaved left and right even for a mono source, hence two values per
    // frame.
    const Samples out(clip.frames(), clip.frames() + 2 * clip.length());
    EXPECT_NEAR(clip.length() / 44100.0, c.seconds, c.lengthTolerance);

    // Measured away from the ends, where codecs fade in and out.
    const std::size_t from = clip.length() / 10, to = clip.length() - clip.length() / 20;
    EXPECT_NEAR(measuredHz(out, 0, from, to), kLeftHz, kLeftHz * c.hzTolerance);
    // A mono sound plays on both sides, so the right channel must carry the left tone.
    const double rightHz = c.stereo ? kRightHz : kLeftHz;
    EXPECT_NEAR(measuredHz(out, 1, from, to), rightHz, rightHz * c.hzTolerance);
}

std::vector<FormatCase> formatCases() {
    // The numbers after the two flags are ADPCM bits, pitch tolerance, length tolerance and
    // seconds. Nellymoser needs a loose length because it works in blocks of 256 samples, 32 ms at
    // 8 kHz. Speex gets 0.16 seconds, which is eight whole frames of 20 ms.
    std::vector<FormatCase> cases = {
        {"PcmNative8BitMono5k", kPcmNative, 0, 5512.5, false, false},
        {"PcmNative16BitStereo44k", kPcmNative, 3, 44100, true, true},
        {"Pcm8BitStereo11k", kPcm, 1, 11025, false, true},
        {"Pcm16BitMono22k", kPcm, 2, 22050, true, false},
        {"Pcm16BitStereo5k", kPcm, 0, 5512.5, true, true},
        {"Nellymoser16k", kNelly16, 0, 16000, true, false, 4, 0.01, 0.03},
        {"Nellymoser8k", kNelly8, 0, 8000, true, false, 4, 0.01, 0.05},
        {"Nellymoser11k", kNelly, 1, 11025, true, false, 4, 0.01, 0.05},
        {"Nellymoser22k", kNelly, 2, 22050, true, false, 4, 0.01, 0.03},
        {"Nellymoser44k", kNelly, 3, 44100, true, false, 4, 0.01, 0.03},
        {"Speex", kSpeex, 0, 16000, true, false, 4, 0.01, 0.002, 0.16},
    };
    for (int bits = 2; bits <= 5; ++bits) {
        for (bool stereo : {false, true}) {
            // Two-bit codes are the coarsest, so they are allowed three times the pitch error.
            cases.push_back({"Adpcm" + std::to_string(bits) + (stereo ? "BitStereo" : "BitMono"),
                             kAdpcm, stereo ? 2 : 3, stereo ? 22050.0 : 44100.0, true, stereo, bits,
                             bits == 2 ? 0.03 : 0.01});
        }
    }
    // MPEG 1 (32, 44.1, 48 kHz), 2 (16, 22.05, 24) and 2.5 (8, 11.025, 12), layer III.
    for (int rate : {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000}) {
        for (bool stereo : {false, true}) {
            // The declared code is deliberately rough: 8000 Hz is declared as code 2, 22.05 kHz,
            // and 48000 as code 3, 44.1 kHz. The case passes only if the true rate is taken from
            // the MP3 frames.
            cases.push_back({"Mp3" + std::to_string(rate) + (stereo ? "Stereo" : "Mono"), kMp3,
                             rate >= 44100 ? 3 : 2, static_cast<double>(rate), true, stereo, 4,
                             0.01, 0.002});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeFormat, ::testing::ValuesIn(formatCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace swf::testing
