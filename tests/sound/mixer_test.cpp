// The mixer plays event sounds as their sound info says (in and out points, loops, envelope,
// the stop and no-multiple flags) and streams as their timelines queue them. The sounds are
// 16-bit PCM at 44.1 kHz, which reaches the mixer unchanged, so the output is checked sample
// by sample.

#include <gtest/gtest.h>

#include <cmath>

#include "sound_fixtures.h"
#include "swf/sound/mixer.h"

namespace swf::testing {
namespace {

// A mono 44.1 kHz sound whose frame i has the value values(i).
template <class F>
std::shared_ptr<sound::SoundClip> clipOf(std::size_t frames, F values) {
    Bytes data;
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v = static_cast<std::uint16_t>(values(i));
        data.push_back(static_cast<std::uint8_t>(v & 0xff));
        data.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return std::make_shared<sound::SoundClip>(
        soundDefinition(3, 3, true, false, static_cast<std::uint32_t>(frames), data));
}

// Mixes `frames` frames and returns them as 16-bit values (left, right interleaved).
std::vector<int> mixed(sound::Mixer& mixer, std::size_t frames) {
    std::vector<float> out(2 * frames, 0.0f);
    mixer.mix(out.data(), frames);
    std::vector<int> values;
    for (float v : out) values.push_back(static_cast<int>(std::lround(v * 32768)));
    return values;
}

TEST(Mixer, InAndOutPointsBoundEachLoop) {
    sound::Mixer mixer;
    auto ramp = clipOf(1000, [](std::size_t i) { return 10 * i + 1; });
    swf::SoundInfo info;
    info.inPoint = 100;
    info.outPoint = 300;
    info.loopCount = 3;
    ASSERT_TRUE(mixer.startSound(ramp, 1, info));
    // Mixed in slices that do not divide the loop, as an output device asks.
    std::vector<int> out;
    for (int slice = 0; slice < 9; ++slice) {
        auto part = mixed(mixer, 77);
        out.insert(out.end(), part.begin(), part.end());
    }
    for (std::size_t i = 0; i < 600; ++i) {
        const int want = static_cast<int>(10 * (100 + i % 200) + 1);
        ASSERT_EQ(out[2 * i], want) << "frame " << i;
        ASSERT_EQ(out[2 * i + 1], want) << "frame " << i;
    }
    for (std::size_t i = 600; i < out.size() / 2; ++i) ASSERT_EQ(out[2 * i], 0) << "frame " << i;
    EXPECT_FALSE(mixer.isPlaying(1));
}

TEST(Mixer, WithoutPointsASoundPlaysWholeAndOutPointsPastTheEndStopAtIt) {
    sound::Mixer mixer;
    auto ramp = clipOf(300, [](std::size_t i) { return i + 1; });
    swf::SoundInfo whole;
    swf::SoundInfo pastEnd;
    pastEnd.outPoint = 100000;
    pastEnd.loopCount = 2;
    mixer.startSound(ramp, 1, whole);
    mixer.startSound(ramp, 2, pastEnd);
    const auto out = mixed(mixer, 1000);
    for (std::size_t i = 0; i < 300; ++i) ASSERT_EQ(out[2 * i], 2 * static_cast<int>(i + 1));
    for (std::size_t i = 300; i < 600; ++i) ASSERT_EQ(out[2 * i], static_cast<int>(i - 300 + 1));
    EXPECT_EQ(out[2 * 600], 0);
    EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST(Mixer, EnvelopeSetsEachChannelsLevelOverTimeAcrossLoops) {
    sound::Mixer mixer;
    auto flat = clipOf(1000, [](std::size_t) { return 16384; });
    swf::SoundInfo info;
    info.loopCount = 2;
    // Left fades in over the first 1000 frames, right fades out; then they hold.
    info.envelope = {{0, 0, 32768}, {1000, 32768, 0}};
    mixer.startSound(flat, 1, info);
    const auto out = mixed(mixer, 2000);
    for (std::size_t i : {0u, 250u, 500u, 999u}) {
        EXPECT_NEAR(out[2 * i], 16384.0 * i / 1000, 2) << "frame " << i;
        EXPECT_NEAR(out[2 * i + 1], 16384.0 * (1000 - i) / 1000, 2) << "frame " << i;
    }
    // The second loop keeps the levels reached: the envelope runs on the voice's time.
    EXPECT_EQ(out[2 * 1500], 16384);
    EXPECT_EQ(out[2 * 1500 + 1], 0);
}

TEST(Mixer, StopAndNoMultipleFlags) {
    sound::Mixer mixer;
    auto a = clipOf(10000, [](std::size_t) { return 100; });
    auto b = clipOf(10000, [](std::size_t) { return 1000; });
    swf::SoundInfo plain, noMultiple, stop;
    noMultiple.syncNoMultiple = true;
    stop.syncStop = true;

    EXPECT_TRUE(mixer.startSound(a, 1, noMultiple));
    EXPECT_FALSE(mixer.startSound(a, 1, noMultiple)) << "already playing";
    EXPECT_TRUE(mixer.startSound(a, 1, plain)) << "a plain start overlaps";
    EXPECT_TRUE(mixer.startSound(b, 2, plain));
    EXPECT_EQ(mixed(mixer, 10)[0], 1200);

    EXPECT_FALSE(mixer.startSound(a, 1, stop));
    EXPECT_FALSE(mixer.isPlaying(1));
    EXPECT_TRUE(mixer.isPlaying(2)) << "stopping one sound leaves the others";
    EXPECT_EQ(mixed(mixer, 10)[0], 1000);
}

TEST(Mixer, BoundsItsVoicesAndStreamQueues) {
    sound::MixerLimits limits;
    limits.maxEventVoices = 4;
    limits.maxQueuedStreamFrames = 100;
    sound::Mixer mixer(limits);
    auto a = clipOf(100, [](std::size_t) { return 1; });
    for (int i = 0; i < 6; ++i) mixer.startSound(a, 1, {});
    EXPECT_EQ(mixer.voiceCount(), 4u);
    EXPECT_EQ(mixer.refusedStarts(), 2u);

    std::vector<std::int16_t> block(2 * 80, 7);
    mixer.queueStream(9, block.data(), 80);
    mixer.queueStream(9, block.data(), 80);
    EXPECT_EQ(mixer.streamQueued(9), 100u);
}

TEST(Mixer, StreamsPlayWhatIsQueuedAndCountIt) {
    sound::Mixer mixer;
    std::vector<std::int16_t> block;
    for (int i = 0; i < 100; ++i) {
        block.push_back(static_cast<std::int16_t>(i));
        block.push_back(static_cast<std::int16_t>(-i));
    }
    mixer.queueStream(5, block.data(), 100);
    const auto out = mixed(mixer, 150);
    EXPECT_EQ(out[2 * 42], 42);
    EXPECT_EQ(out[2 * 42 + 1], -42);
    EXPECT_EQ(out[2 * 120], 0) << "a stream short of samples is silent, not repeated";
    EXPECT_EQ(mixer.streamPlayed(5), 100u);
    mixer.queueStream(5, block.data(), 100);
    mixer.stopStream(5);
    EXPECT_EQ(mixer.streamQueued(5), 0u);
    EXPECT_EQ(mixed(mixer, 10)[0], 0);
}

TEST(Mixer, GainsSteerEachChannelOfVoicesAndStreams) {
    sound::Mixer mixer;
    auto a = clipOf(1000, [](std::size_t) { return 1000; });
    // Half the left input on the left, the left input on the right as well.
    const sound::VoiceGain crossed{0.5f, 0, 0, 1};
    ASSERT_TRUE(mixer.startSound(a, 1, {}, 7, crossed));
    auto out = mixed(mixer, 10);
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(out[1], 1000);
    mixer.setVoiceGain(7, {0, 0, 2, 0});
    out = mixed(mixer, 10);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 2000);

    std::vector<std::int16_t> block(2 * 100, 100);
    mixer.setStreamGain(5, {0.25f, 0, 0, 0});
    mixer.queueStream(5, block.data(), 100);
    mixer.stopVoice(7);
    out = mixed(mixer, 10);
    EXPECT_EQ(out[0], 25);
    EXPECT_EQ(out[1], 0);
}

TEST(Mixer, NamedVoicesTellWhereTheyAreAndWhichPlayedToTheirEnd) {
    sound::Mixer mixer;
    auto a = clipOf(1000, [](std::size_t) { return 1; });
    swf::SoundInfo twice;
    twice.inPoint = 100;
    twice.loopCount = 2;
    mixer.startSound(a, 1, twice, 3);
    mixer.startSound(a, 1, {}, 4);
    mixer.startSound(a, 1, {});  // unnamed: never reported
    mixed(mixer, 250);
    EXPECT_EQ(mixer.voicePosition(3), 350u);
    EXPECT_EQ(mixer.voicePosition(4), 250u);
    mixer.stopVoice(4);
    EXPECT_FALSE(mixer.voicePosition(4));
    mixed(mixer, 1000);
    EXPECT_EQ(mixer.voicePosition(3), 450u) << "in its second loop";
    mixed(mixer, 1000);
    EXPECT_FALSE(mixer.voicePosition(3));
    EXPECT_EQ(mixer.takeFinished(), (std::vector<std::uint64_t>{3}))
        << "a stopped voice did not finish";
    EXPECT_TRUE(mixer.takeFinished().empty());
}

}  // namespace
}  // namespace swf::testing
