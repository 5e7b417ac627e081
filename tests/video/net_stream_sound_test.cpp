// The sound of an FLV played by a NetStream: every audio codec of FLV files reaches the movie's
// sound as a tone of the right pitch, and while it is heard the sound is the stream's clock.

#include <gtest/gtest.h>

#include <cmath>

#include "ffmpeg_clips.h"
#include "picture_compare.h"
#include "swf/format/movie.h"
#include "swf/sound/movie_sound.h"
#include "swf/video/flv_file.h"
#include "swf/video/net_stream.h"
#include "video_writer.h"

namespace swf::video {
namespace {

constexpr std::uint64_t kKey = std::uint64_t{1} << 62;
constexpr std::size_t kTenth = 4410;  // output frames in a tenth of a second

std::shared_ptr<sound::MovieSound> movieSound() {
    testing::MovieBuilder m;
    m.frameRate(10).showFrame();
    const testing::Bytes bytes = m.build();
    return std::make_shared<sound::MovieSound>(std::make_shared<const Movie>(parseMovie(bytes)));
}

struct SoundCase {
    const char* encoder;
    int rate;
};

class NetStreamSound : public ::testing::TestWithParam<SoundCase> {};

TEST_P(NetStreamSound, TheToneReachesTheMovieSound) {
    testing::ClipSpec spec;
    spec.audio = GetParam().encoder;
    spec.audioRate = GetParam().rate;
    const testing::Clip clip = testing::encodeClip(spec);
    auto sound = movieSound();
    NetStream s;
    s.setSound(sound, kKey, 0, false);
    s.play();
    s.feed(clip.flv);
    s.finish();
    // As an output pulls it, the stream's clock moved the same.
    std::vector<float> out;
    for (int i = 0; i < 12; ++i) {
        std::vector<float> slice(2 * kTenth, 0.0f);
        sound->render(slice.data(), kTenth);
        out.insert(out.end(), slice.begin(), slice.end());
        s.advance(0.1);
    }
    // From 0.2 s (past any codec's start-up) to 1.0 s: loud enough, and 880 zero crossings a
    // second on the left.
    const std::size_t from = 2 * kTenth, to = 10 * kTenth;
    double energy = 0;
    int crossings = 0;
    for (std::size_t i = from; i < to; ++i) {
        const float v = out[2 * i];
        energy += double(v) * v;
        if ((out[2 * (i - 1)] < 0) != (v < 0)) ++crossings;
    }
    const double rms = std::sqrt(energy / double(to - from));
    EXPECT_GT(rms, 0.05) << GetParam().encoder;
    EXPECT_NEAR(crossings / 0.8, 880, 880 * 0.05) << GetParam().encoder;
}

INSTANTIATE_TEST_SUITE_P(EveryCodec, NetStreamSound,
                         ::testing::Values(SoundCase{"aac", 44100}, SoundCase{"libmp3lame", 22050},
                                           SoundCase{"adpcm_swf", 22050},
                                           SoundCase{"pcm_s16le", 11025},
                                           SoundCase{"nellymoser", 22050},
                                           SoundCase{"libspeex", 16000}),
                         [](const auto& info) { return std::string(info.param.encoder); });

TEST(NetStreamSound, WhileTheSoundIsHeardItIsTheClock) {
    testing::ClipSpec spec;
    spec.audio = "libmp3lame";
    const testing::Clip clip = testing::encodeClip(spec);
    auto sound = movieSound();
    NetStream s;
    s.setSound(sound, kKey, 0, true);
    s.play();
    s.feed(clip.flv);
    s.finish();
    // The host's clock hardly moves; the sound plays 0.6 s: the pictures follow the sound, the
    // frames between passed over.
    for (int i = 0; i < 12; ++i) {
        std::vector<float> slice(kTenth, 0.0f);
        sound->render(slice.data(), kTenth / 2);
        s.advance(0.001);
    }
    EXPECT_NEAR(s.time(), 0.6, 0.02);
    // The picture of that time (the encoder moved the pictures by the sound's own delay).
    std::size_t shown = 0;
    for (const FlvVideoPacket& p : indexFlv(clip.flv).video)
        if (p.timestamp <= s.time() * 1000) ++shown;
    ASSERT_GE(shown, 5u);
    EXPECT_TRUE(testing::compareRgb(s.picture(), clip.frames[shown - 1], 160, 120).closeEnough())
        << s.time();
    // The sound stands still (a stalled device): the host's clock takes over.
    s.advance(0.2);
    s.advance(0.2);
    EXPECT_NEAR(s.time(), 1.0, 0.03);
    // Paused, the sound stops; played on, it starts again where the pictures are.
    s.pause();
    std::vector<float> slice(2 * kTenth, 0.0f);
    sound->render(slice.data(), kTenth);
    EXPECT_FALSE(sound->streamPlayed(kKey).has_value());
    s.resume();
    sound->render(slice.data(), kTenth);
    EXPECT_TRUE(sound->streamPlayed(kKey).has_value());
}

// A stream of endless sound keeps only its budget of it, and says so once.
TEST(NetStreamSound, SoundPastItsBudgetIsLeftOut) {
    NetStreamLimits limits;
    limits.maxAudioBytes = 4000;
    NetStream s(limits);
    s.setSound(movieSound(), kKey, 0, false);
    s.play();
    s.feed(testing::FlvBuilder(true, false).bytes());
    for (std::uint32_t i = 0; i < 10000; ++i) {
        testing::FlvBuilder one(true, false);
        // PCM, 44 kHz, 16-bit mono: a tenth of a millisecond each.
        std::vector<std::uint8_t> body(101, 0);
        body[0] = 0x3E;
        one.tag(8, i / 10, body);
        s.feed(std::span(one.bytes()).subspan(13));
    }
    EXPECT_EQ(s.warnings(),
              std::vector<std::string>{"sound too long; played as far as its budget"});
}

}  // namespace
}  // namespace swf::video
