// A movie window's control plays the movie's sound through the real output (a PulseAudio null
// sink the test starts): a stream in step with the frames, silenced by Stop and by closing the
// movie; with no sound server the movie plays on silently and the control says once that sound
// is off.

#include <QElapsedTimer>
#include <QTest>
#include <cmath>

#include "control/sound_output.h"
#include "control_fixture.h"
#include "sound_fixtures.h"
#include "sound_server.h"
#include "swf/player/player.h"

namespace control::testing {
namespace {

using swf::testing::Samples;

// `frames` frames at 10 fps streaming 440 Hz (16-bit mono PCM at 44.1 kHz, a tenth of a
// second a frame).
swf::testing::Bytes streamingMovie(int frames) {
    swf::testing::MovieBuilder movie;
    movie.frameRate(10);
    movie.tag(swf::testing::kSoundStreamHead,
              swf::testing::soundStreamHead(3, 3, true, false, 4410));
    const Samples tone = swf::testing::tone(440, 44100, 4410 * static_cast<std::size_t>(frames), 1);
    for (int k = 0; k < frames; ++k) {
        swf::testing::Bytes block;
        for (std::size_t i = 0; i < 4410; ++i) {
            const std::int16_t s = tone[static_cast<std::size_t>(k) * 4410 + i];
            block.push_back(static_cast<std::uint8_t>(s & 0xff));
            block.push_back(static_cast<std::uint8_t>((s >> 8) & 0xff));
        }
        movie.tag(swf::testing::kSoundStreamBlock, block);
        movie.showFrame();
    }
    return movie.build();
}

class FlashControlSound : public ControlTest {
  protected:
    void SetUp() override {
        SoundOutput::shared().close();
        if (!server_.start())
            GTEST_SKIP() << "no PulseAudio server for the test: " << server_.why().toStdString();
        ASSERT_TRUE(server_.startRecording());
    }
    void TearDown() override { SoundOutput::shared().close(); }
    SoundServer server_;
};

TEST_F(FlashControlSound, AStreamSoundsInStepAndStopSilencesIt) {
    FlashControl control;
    control.resize(200, 150);
    control.show();
    control.put(DispId::Movie, write("stream.swf", streamingMovie(40)));
    ASSERT_TRUE(control.audio() && control.audio()->isPlaying());
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(1200);
    // The pictures follow the sound: about as many frames in as tenths of a second handed to the
    // device. A busy machine may hold the window's thread back for a moment; the next ticks catch
    // the pictures up with the sound, so they are given a moment to.
    const auto framesBehindSound = [&] {
        const double heardFrames = double(SoundOutput::shared().framesPlayed()) / 4410.0;
        return 1 + heardFrames - control.player()->currentFrame();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(framesBehindSound()) <= 2.5; }, 1000))
        << "the pictures are " << framesBehindSound() << " frames behind the sound";
    control.call(DispId::Stop);
    const double stoppedAt = clock.elapsed() / 1000.0;
    QTest::qWait(500);
    const Samples heard = server_.stopRecording();

    const auto span = swf::testing::audibleSpan(heard);
    ASSERT_GT(span.end, span.begin) << "nothing reached the sink";
    EXPECT_NEAR((span.end - span.begin) / 44100.0, stoppedAt, 0.15)
        << "heard from the start until Stop";
    EXPECT_NEAR(swf::testing::medianHz(heard, 0, span.begin + 4410, span.end - 4410), 440, 4);
}

TEST_F(FlashControlSound, ClosingTheMovieSilencesItAtOnce) {
    FlashControl control;
    control.resize(200, 150);
    control.show();
    control.put(DispId::Movie, write("stream.swf", streamingMovie(40)));
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(600);
    control.put(DispId::Movie, QString());
    const double closedAt = clock.elapsed() / 1000.0;
    EXPECT_EQ(SoundOutput::shared().sourceCount(), 0u);
    QTest::qWait(400);
    const Samples heard = server_.stopRecording();
    const auto span = swf::testing::audibleSpan(heard);
    ASSERT_GT(span.end, span.begin);
    EXPECT_NEAR((span.end - span.begin) / 44100.0, closedAt, 0.15);
}

TEST_F(ControlTest, WithoutASoundServerTheMoviePlaysSilentlyAndSaysSoOnce) {
    SoundServer::pointAtNoServer();
    SoundOutput::shared().close();
    FlashControl control;
    control.resize(200, 150);
    control.show();
    control.put(DispId::Movie, write("stream.swf", streamingMovie(20)));
    ASSERT_TRUE(control.audio());
    EXPECT_FALSE(control.audio()->isPlaying());
    EXPECT_TRUE(control.notice().startsWith("Sound is off")) << qPrintable(control.notice());
    QTest::qWait(350);
    EXPECT_GE(control.player()->currentFrame(), 3) << "the frame clock plays the movie on";
    // A second movie in the same window plays silently too, without saying it again.
    control.put(DispId::Movie, write("again.swf", streamingMovie(20)));
    EXPECT_TRUE(control.audio() && !control.audio()->isPlaying());
    control.grab();  // draws, notice and all
}

}  // namespace
}  // namespace control::testing
