// quelmar-render --audio: the sound of a range of ticks as a WAV file, time 0 at the start of
// the range's first tick, the same bytes on every run.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "render_tool_run.h"
#include "sound_fixtures.h"
#include "timeline_tags.h"

namespace {

using namespace swf::testing;

constexpr std::size_t kTick = 4410;  // at 10 fps

Bytes pcm16(const Samples& s) {
    Bytes b;
    for (std::int16_t v : s) {
        b.push_back(static_cast<std::uint8_t>(v & 0xff));
        b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
    }
    return b;
}

// Twelve frames at 10 fps: a stream whose block in frame k is a tenth of a second of
// 300 + 40k Hz on both channels, and from frame 2 an event sound of 2000 Hz on the right
// only, half a second long.
Bytes soundMovie() {
    MovieBuilder movie;
    movie.frameRate(10);
    Samples beep;
    for (std::int16_t s : tone(2000, 44100, 5 * kTick, 1)) beep.insert(beep.end(), {0, s});
    movie.tag(kDefineSound, defineSound(5, 3, 3, true, true, 5 * kTick, pcm16(beep)));
    movie.tag(kSoundStreamHead, soundStreamHead(3, 3, true, false, kTick));
    for (int k = 1; k <= 12; ++k) {
        movie.tag(kSoundStreamBlock, pcm16(tone(300 + 40 * k, 44100, kTick, 1, 0, 0.3)));
        if (k == 2) movie.tag(kStartSound, startSound(5, {}));
        movie.showFrame();
    }
    return movie.build();
}

struct Wav {
    int channels = 0, rate = 0, bits = 0;
    Samples samples;
};

Wav readWav(const QByteArray& b) {
    Wav w;
    if (b.size() < 44 || !b.startsWith("RIFF") || b.mid(8, 8) != "WAVEfmt ") return w;
    auto u16 = [&](int at) { return int(std::uint8_t(b[at])) | int(std::uint8_t(b[at + 1])) << 8; };
    w.channels = u16(22);
    w.rate = u16(24) | u16(26) << 16;
    w.bits = u16(34);
    const int bytes = u16(40) | u16(42) << 16;
    if (b.mid(36, 4) != "data" || bytes != b.size() - 44) return {};
    w.samples.resize(static_cast<std::size_t>(bytes) / 2);
    std::memcpy(w.samples.data(), b.constData() + 44, w.samples.size() * 2);
    return w;
}

QByteArray render(const QString& movie, const QString& wav, const QString& frames) {
    if (runRenderTool({movie, "--audio", wav, "--frames", frames}).exitCode != 0) return {};
    QFile f(wav);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(RenderToolAudio, WritesTheSoundOfTheTicksFromTheFirstOnes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString movie = dir.filePath("sound.swf");
    {
        const Bytes bytes = soundMovie();
        QFile f(movie);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    const QByteArray first = render(movie, dir.filePath("a.wav"), "4-9");
    const Wav wav = readWav(first);
    ASSERT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, 44100);
    EXPECT_EQ(wav.bits, 16);
    ASSERT_EQ(wav.samples.size(), 2 * 6 * kTick) << "six ticks of a tenth of a second";

    // Tick 4 starts at time 0: its stream block on the left...
    for (std::size_t i = 0; i < 6; ++i) {
        const double want = 300 + 40 * (4 + static_cast<int>(i));
        EXPECT_NEAR(measuredHz(wav.samples, 0, i * kTick + 441, (i + 1) * kTick - 441), want, 6)
            << "tick " << i + 4;
    }
    // ...and the event sound started in tick 2 goes on into the range until its half second
    // is over (ticks 2 to 6), on the right over the stream.
    const Audible beep = audibleSpan([&] {
        Samples right;
        for (std::size_t i = 0; i < wav.samples.size() / 2; ++i) {
            const int r = wav.samples[2 * i + 1] - wav.samples[2 * i];
            right.insert(right.end(), {0, static_cast<std::int16_t>(r)});
        }
        return right;
    }());
    EXPECT_LT(beep.begin, 10u);
    EXPECT_NEAR(static_cast<double>(beep.end), 3.0 * kTick, 20);

    EXPECT_EQ(render(movie, dir.filePath("b.wav"), "4-9"), first) << "the same bytes every run";
}

}  // namespace
