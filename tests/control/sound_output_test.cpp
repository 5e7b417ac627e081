// The audio output against a real PulseAudio server with a null sink: what movies play is heard
// on the sink's monitor, several movies mix, a removed movie falls silent at once, and with no
// server the output says why and plays nothing.

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <chrono>

#include "control/sound_output.h"
#include "sound_fixtures.h"
#include "sound_server.h"
#include "swf/format/movie.h"

namespace control::testing {
namespace {

using swf::testing::Samples;

// A movie holding one sound (id 1): `seconds` of 16-bit stereo at 44.1 kHz, a tone of leftHz
// on the left and rightHz on the right (0: silent).
struct ToneMovie {
    std::shared_ptr<swf::Movie> movie;
    std::shared_ptr<swf::sound::MovieSound> sound;

    ToneMovie(double leftHz, double rightHz, double seconds) {
        const auto frames = static_cast<std::size_t>(seconds * 44100);
        Samples left = swf::testing::tone(leftHz, 44100, frames, 1);
        Samples right = swf::testing::tone(rightHz > 0 ? rightHz : 1, 44100, frames, 1);
        swf::testing::Bytes data;
        for (std::size_t i = 0; i < frames; ++i) {
            for (std::int16_t s : {leftHz > 0 ? left[i] : std::int16_t(0),
                                   rightHz > 0 ? right[i] : std::int16_t(0)}) {
                data.push_back(static_cast<std::uint8_t>(s & 0xff));
                data.push_back(static_cast<std::uint8_t>((s >> 8) & 0xff));
            }
        }
        swf::testing::MovieBuilder builder;
        builder.tag(swf::testing::kDefineSound,
                    swf::testing::defineSound(1, 3, 3, true, true,
                                              static_cast<std::uint32_t>(frames), data));
        builder.showFrame();
        movie = std::make_shared<swf::Movie>(swf::parseMovie(builder.build()));
        sound = std::make_shared<swf::sound::MovieSound>(movie);
    }
    void start() { sound->startSound(movie->dictionary.get<swf::SoundDefinition>(1), {}); }
};

class SoundOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!server_.start())
            GTEST_SKIP() << "no PulseAudio server for the test: " << server_.why().toStdString();
        output().close();
        ASSERT_TRUE(output().open()) << output().problem();
        // A fresh server takes a moment before the device's stream runs.
        for (int i = 0; i < 500 && output().framesPlayed() < 4410; ++i) QThread::msleep(10);
        ASSERT_GE(output().framesPlayed(), 4410u) << "the output's stream did not start";
        ASSERT_TRUE(server_.startRecording());
    }
    void TearDown() override { output().close(); }
    static SoundOutput& output() { return SoundOutput::shared(); }

    SoundServer server_;
};

TEST_F(SoundOutputTest, MoviesAreHeardAndMix) {
    ToneMovie a(440, 0, 1.0), b(0, 1000, 1.0);
    output().add(a.sound);
    output().add(b.sound);
    a.start();
    b.start();
    QThread::msleep(1300);
    const Samples heard = server_.stopRecording();
    output().remove(a.sound.get());
    output().remove(b.sound.get());

    const auto span = swf::testing::audibleSpan(heard);
    ASSERT_GT(span.end, span.begin) << "nothing reached the sink (" << heard.size() << " samples)";
    EXPECT_NEAR((span.end - span.begin) / 44100.0, 1.0, 0.05);
    const std::size_t from = span.begin + 4410, to = span.end - 4410;
    EXPECT_NEAR(swf::testing::medianHz(heard, 0, from, to), 440, 4);
    EXPECT_NEAR(swf::testing::medianHz(heard, 1, from, to), 1000, 10);
}

TEST_F(SoundOutputTest, ARemovedMovieFallsSilentAtOnce) {
    ToneMovie a(440, 440, 5.0);
    output().add(a.sound);
    const auto started = std::chrono::steady_clock::now();
    a.start();
    QThread::msleep(600);
    output().remove(a.sound.get());
    const double playedFor =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    QThread::msleep(400);
    const Samples heard = server_.stopRecording();

    const auto span = swf::testing::audibleSpan(heard);
    ASSERT_GT(span.end, span.begin) << "nothing reached the sink";
    // Start and end each lag by the output's latency: what was heard lasts as long as the
    // movie played, give or take the jitter of the two moments.
    EXPECT_NEAR((span.end - span.begin) / 44100.0, playedFor, 0.06);
    EXPECT_EQ(output().sourceCount(), 0u);
}

// A source that takes too long once: the device is short of samples, which is counted, and
// playing goes on.
struct SlowOnce : swf::sound::SoundSource {
    std::atomic<bool> slow{true};
    void render(float*, std::size_t) override {
        if (slow.exchange(false)) QThread::msleep(150);
    }
};

TEST_F(SoundOutputTest, AMixThatFallsBehindIsCountedAsUnderruns) {
    const auto before = output().underruns();
    auto slow = std::make_shared<SlowOnce>();
    output().add(slow);
    QThread::msleep(400);
    output().remove(slow.get());
    EXPECT_GT(output().underruns(), before);
    const auto played = output().framesPlayed();
    QThread::msleep(200);
    EXPECT_GT(output().framesPlayed(), played) << "the device plays on";
    server_.stopRecording();
}

TEST(SoundOutputWithoutServer, SaysWhyAndPlaysNothing) {
    SoundServer::pointAtNoServer();
    SoundOutput::shared().close();
    EXPECT_FALSE(SoundOutput::shared().open());
    EXPECT_FALSE(SoundOutput::shared().problem().empty());
    EXPECT_FALSE(SoundOutput::shared().isOpen());
    // Sources may still come and go.
    ToneMovie a(440, 0, 0.1);
    SoundOutput::shared().add(a.sound);
    SoundOutput::shared().remove(a.sound.get());
    SoundOutput::shared().close();
}

}  // namespace
}  // namespace control::testing
