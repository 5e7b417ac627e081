// The sound follows the timelines: event sounds start with their frames, a stream plays in step
// with the clip that carries it (from where the playhead enters, through stops, plays and
// gotos), and while the main timeline streams the pictures follow the sound even when drawing
// is slow. The movies' frames each carry a tone of their own frequency, so what sounds when
// tells which frame's block is playing.

#include <gtest/gtest.h>

#include <cmath>

#include "sound_fixtures.h"
#include "swf/format/movie.h"
#include "swf/sound/frame_audio.h"
#include "timeline_tags.h"

namespace swf::testing {
namespace {

constexpr double kFps = 10;
constexpr std::size_t kTick = 4410;  // output frames in one movie frame

double frameHz(int frame) {
    return 300 + 40 * frame;
}

Bytes pcm16(const Samples& s) {
    Bytes b;
    for (std::int16_t v : s) {
        b.push_back(static_cast<std::uint8_t>(v & 0xff));
        b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
    }
    return b;
}

// A movie of `frames` frames at 10 fps streaming 16-bit mono PCM at 44.1 kHz: frame k's block is
// a tenth of a second of frameHz(k). `extra` adds tags to a frame (by number).
Bytes streamMovie(int frames, const std::map<int, std::vector<Tag>>& extra = {}) {
    MovieBuilder movie;
    movie.frameRate(kFps);
    movie.tag(kSoundStreamHead, soundStreamHead(3, 3, true, false, kTick));
    for (int k = 1; k <= frames; ++k) {
        movie.tag(kSoundStreamBlock, pcm16(tone(frameHz(k), 44100, kTick, 1)));
        if (auto it = extra.find(k); it != extra.end())
            for (const Tag& t : it->second) movie.tag(t.code, t.body);
        movie.showFrame();
    }
    return movie.build();
}

struct Played {
    std::shared_ptr<Movie> movie;
    std::unique_ptr<Player> player;
    std::unique_ptr<sound::FrameAudio> audio;
    Samples out;

    explicit Played(const Bytes& bytes)
        : movie(std::make_shared<Movie>(parseMovie(bytes))),
          player(std::make_unique<Player>(movie)),
          audio(std::make_unique<sound::FrameAudio>(*player)) {}
    // Renders the frame shown, then advances: `n` times.
    void play(int n) {
        for (int i = 0; i < n; ++i) {
            audio->renderFrame(out);
            player->advance();
        }
    }
    // The frequency heard in the i-th rendered frame (from 0), its middle part.
    double hzInFrame(std::size_t i) const {
        return measuredHz(out, 0, i * kTick + kTick / 10, (i + 1) * kTick - kTick / 10);
    }
    bool silentInFrame(std::size_t i) const {
        for (std::size_t f = i * kTick; f < (i + 1) * kTick; ++f)
            if (std::abs(out[2 * f]) > 200) return false;
        return true;
    }
};

TEST(SoundTimeline, AStreamPlaysEachFramesBlockInItsFrame) {
    Played p(streamMovie(8));
    p.play(8);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(p.hzInFrame(i), frameHz(static_cast<int>(i) + 1), 8) << "frame " << i + 1;
}

TEST(SoundTimeline, StopEndsTheStreamAndPlayResumesWhereThePlayheadIs) {
    // Frame 3 stops the movie (ActionStop).
    Played p(streamMovie(10, {{3, {actionTag({0x07})}}}));
    p.play(5);  // frames 1 and 2, then frame 3 (which stops) three times
    EXPECT_NEAR(p.hzInFrame(1), frameHz(2), 8);
    for (std::size_t i = 2; i < 5; ++i)
        EXPECT_TRUE(p.silentInFrame(i)) << "a stopped timeline's stream is silent: " << i;
    p.player->play();
    p.play(3);  // frame 3 once more, then 4 and 5
    EXPECT_TRUE(p.silentInFrame(5));
    EXPECT_NEAR(p.hzInFrame(6), frameHz(4), 8) << "resumes with the frame played next";
    EXPECT_NEAR(p.hzInFrame(7), frameHz(5), 8);
}

TEST(SoundTimeline, AGotoIntoTheMiddleOfAStreamPlaysFromThere) {
    Played p(streamMovie(20));
    p.play(3);
    p.player->gotoFrame(12);
    p.play(3);  // 12, 13, 14
    EXPECT_NEAR(p.hzInFrame(2), frameHz(3), 8);
    EXPECT_NEAR(p.hzInFrame(3), frameHz(12), 8);
    EXPECT_NEAR(p.hzInFrame(5), frameHz(14), 8);
    // Looping back to frame 1 starts the stream again there.
    p.player->gotoFrame(20);
    p.play(2);  // 20, then 1
    EXPECT_NEAR(p.hzInFrame(6), frameHz(20), 8);
    EXPECT_NEAR(p.hzInFrame(7), frameHz(1), 8);
}

TEST(SoundTimeline, EventSoundsStartWithTheirFramesAndKeepTheirSoundInfo) {
    MovieBuilder movie;
    movie.frameRate(kFps);
    const Samples beep = tone(1000, 44100, 2 * kTick, 1);
    movie.tag(kDefineSound, defineSound(7, 3, 3, true, false, 2 * kTick, pcm16(beep)));
    movie.showFrame();
    movie.showFrame();
    swf::testing::SoundInfo twice;
    twice.loops = 2;
    movie.tag(kStartSound, startSound(7, twice));
    movie.showFrame();
    for (int i = 0; i < 6; ++i) movie.showFrame();
    Played p(movie.build());
    p.play(9);
    const Audible heard = audibleSpan(p.out);
    EXPECT_NEAR(static_cast<double>(heard.begin), 2.0 * kTick, 2) << "starts with frame 3";
    EXPECT_NEAR(static_cast<double>(heard.end - heard.begin), 4.0 * kTick, 8) << "two loops";
    EXPECT_NEAR(p.hzInFrame(4), 1000, 10);
}

// A button's transition sound (or any sound started for an instance) plays through the
// player's sounds: shaped by the transforms of its clip tree and the movie's, followed to its
// end; started before anything plays the movie's sound, it is heard from the first sample, unless
// the player moved on first.
TEST(SoundTimeline, SoundsStartedForAnInstanceFollowTheirClipTreesTransforms) {
    MovieBuilder builder;
    builder.frameRate(kFps);
    const Samples level(3 * kTick, 8000);
    builder.tag(kDefineSound, defineSound(7, 3, 3, true, false, 3 * kTick, pcm16(level)));
    const Tag sprite = spriteTag(20, {{}});
    builder.tag(sprite.code, sprite.body);
    const Tag place = placeTag(1, 20);
    builder.tag(place.code, place.body);
    for (int i = 0; i < 6; ++i) builder.showFrame();
    const auto movie = std::make_shared<Movie>(parseMovie(builder.build()));

    Player player(movie);
    const DisplayObject* clip = player.displayList().at(1);
    ASSERT_TRUE(clip);
    PlayerSounds& sounds = player.sounds();
    SoundTransform half;
    half.volume = 50;
    sounds.setTransform(clip, half);
    const std::uint64_t voice =
        sounds.start(clip, {.soundId = 7, .info = {}, .offsetSeconds = 0, .loaded = nullptr});
    ASSERT_NE(voice, 0u);
    EXPECT_EQ(sounds.positionMs(voice), 0.0) << "waiting to be heard";

    sound::FrameAudio audio(player);
    Samples out;
    audio.renderFrame(out);
    EXPECT_NEAR(out[2 * (kTick / 2)], 4000, 2);
    // The movie's transform: a quarter of the left input on the left, nothing on the right.
    sounds.setTransform(nullptr, {.volume = 50, .ll = 50, .lr = 0, .rr = 0, .rl = 0});
    audio.renderFrame(out);
    EXPECT_NEAR(out[2 * (kTick + kTick / 2)], 1000, 2);
    EXPECT_EQ(out[2 * (kTick + kTick / 2) + 1], 0);
    EXPECT_EQ(sounds.positionMs(voice), 200.0);
    EXPECT_EQ(sounds.transform(clip).volume, 50);
    for (int i = 0; i < 2; ++i) audio.renderFrame(out);
    EXPECT_FALSE(sounds.positionMs(voice));
    EXPECT_EQ(sounds.takeFinished(), (std::vector<std::uint64_t>{voice}));

    Player later(movie);
    const std::uint64_t unheard =
        later.sounds().start(later.displayList().at(1),
                             {.soundId = 7, .info = {}, .offsetSeconds = 0, .loaded = nullptr});
    later.advance();
    sound::FrameAudio laterAudio(later);
    Samples laterOut;
    laterAudio.renderFrame(laterOut);
    EXPECT_EQ(audibleSpan(laterOut).end, 0u) << "the start of a frame gone by is not played late";
    EXPECT_FALSE(later.sounds().positionMs(unheard));
}

TEST(SoundTimeline, StreamingFromTheFirstBlockSkipsTheMp3Latency) {
    // An MP3 stream: the encoder's delay is the head's latency seek; each frame's block holds
    // the MP3 frames that start in it.
    const int rate = 22050;
    const auto perFrame = static_cast<std::size_t>(rate / kFps);
    int delay = 0;
    const Bytes mp3 = encodeWith("libmp3lame", tone(440, rate, 10 * perFrame, 1), rate, 1, &delay);
    const std::vector<Bytes> mp3Frames = splitMp3Frames(mp3);
    ASSERT_FALSE(mp3Frames.empty());
    MovieBuilder movie;
    movie.frameRate(kFps);
    movie.tag(kSoundStreamHead,
              soundStreamHead(2, 2, true, false, static_cast<std::uint16_t>(perFrame),
                              static_cast<std::int16_t>(delay)));
    std::size_t next = 0;
    for (int k = 0; k < 12; ++k) {
        Bytes block = {static_cast<std::uint8_t>(perFrame & 0xff),
                       static_cast<std::uint8_t>(perFrame >> 8), 0, 0};
        while (next < mp3Frames.size() && next * 576 < (k + 1) * perFrame) {
            block.insert(block.end(), mp3Frames[next].begin(), mp3Frames[next].end());
            ++next;
        }
        movie.tag(kSoundStreamBlock, block);
        movie.showFrame();
    }
    Played p(movie.build());
    p.play(12);
    const Audible heard = audibleSpan(p.out, 4000);
    EXPECT_LT(heard.begin, 441u) << "the tone starts at once, the latency skipped";
    EXPECT_NEAR(heard.end / 44100.0, 1.0, 0.03);
    EXPECT_NEAR(p.hzInFrame(5), 440, 5);
}

TEST(SoundTimeline, WithSlowDrawingThePicturesFollowTheSoundAndTheSoundNeverStutters) {
    // A host that draws only every 250 ms (2.5 frames) at 10 fps: at each of its ticks it steps
    // the player as far as the sound says. The device takes 512 frames at a time.
    auto movie = std::make_shared<Movie>(parseMovie(streamMovie(40)));
    Player player(movie);
    auto sound = std::make_shared<sound::MovieSound>(movie);
    sound::SoundTimeline timeline(player, sound);
    Samples out;
    std::vector<float> chunk(2 * 512);
    std::size_t rendered = 0;
    int ticks = 0, worst = 0;
    while (rendered < 38 * kTick) {
        chunk.assign(chunk.size(), 0.0f);
        sound->render(chunk.data(), 512);
        for (float v : chunk) out.push_back(static_cast<std::int16_t>(std::lrint(v * 32767)));
        rendered += 512;
        if (rendered % 11025 < 512) {
            // A tick: the frame clock alone would step 2 or 3 frames; the sound decides.
            const int steps = timeline.stepsDue(3, 10);
            for (int i = 0; i < steps; ++i) player.advance();
            timeline.topUp();
            const int heardFrame = 1 + static_cast<int>(rendered / kTick);
            worst = std::max(worst, std::abs(player.currentFrame() - heardFrame));
            ++ticks;
        }
    }
    EXPECT_GT(ticks, 10);
    EXPECT_LE(worst, 1) << "the picture shown is the frame being heard, within one frame";
    // Every frame's block sounded in its own tenth of a second: no gap, no repeat.
    for (std::size_t i = 0; i < 37; ++i)
        ASSERT_NEAR(measuredHz(out, 0, i * kTick + 441, (i + 1) * kTick - 441),
                    frameHz(static_cast<int>(i) + 1), 8)
            << "frame " << i + 1;
}

}  // namespace
}  // namespace swf::testing
