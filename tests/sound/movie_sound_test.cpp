// MovieSound between the player's thread and the mixing thread: commands wait for the next
// render, Stop silences everything at once, the volume scales the whole movie, and a mixing
// side that does not keep up costs bounded memory.

#include <gtest/gtest.h>

#include <thread>

#include "sound_fixtures.h"
#include "swf/format/movie.h"
#include "swf/sound/movie_sound.h"

namespace swf::testing {
namespace {

// Drives a MovieSound with start, stream, volume and stop commands and reads the effect from the
// first sample of a short render. The sounds hold one constant level, so that sample shows
// directly which sounds are playing and at what volume. One test leaves the commands unrendered to
// reach their limit, and the last sends them from one thread while another renders.
std::shared_ptr<Movie> movieWithFlatSound(std::int16_t level, std::size_t frames) {
    Bytes data;
    for (std::size_t i = 0; i < frames; ++i) {
        data.push_back(static_cast<std::uint8_t>(level & 0xff));
        data.push_back(static_cast<std::uint8_t>((level >> 8) & 0xff));
    }
    MovieBuilder movie;
    // The sound gets id 1, under which the tests look it up in the movie's dictionary.
    movie.tag(kDefineSound,
              defineSound(1, 3, 3, true, false, static_cast<std::uint32_t>(frames), data));
    movie.showFrame();
    return std::make_shared<Movie>(parseMovie(movie.build()));
}

float renderOne(sound::MovieSound& sound) {
    std::vector<float> out(2 * 64, 0.0f);
    sound.render(out.data(), 64);
    return out[0];
}

TEST(MovieSound, CommandsTakeEffectAtTheNextRender) {
    auto movie = movieWithFlatSound(8192, 44100);
    sound::MovieSound sound(movie);
    const auto* def = movie->dictionary.get<SoundDefinition>(1);
    EXPECT_EQ(renderOne(sound), 0.0f);
    sound.startSound(def, {});
    // 8192 / 32768 is 0.25, and half the volume gives 0.125.
    EXPECT_FLOAT_EQ(renderOne(sound), 0.25f);
    sound.setVolume(0.5f);
    EXPECT_FLOAT_EQ(renderOne(sound), 0.125f);

    SoundStreamHead head;
    head.format = 3, head.rateCode = 3, head.is16Bit = true;
    sound.streamStart(9, head, true);
    // 8820 bytes are 4410 mono 16-bit samples, more than the 64 frames one render takes, so the
    // count played is exactly 64.
    sound.streamFrame(9, Bytes(2 * 4410, 0));
    renderOne(sound);
    EXPECT_EQ(sound.streamPlayed(9), 64u);

    sound.stopAll();
    EXPECT_EQ(renderOne(sound), 0.0f) << "Stop silences event sounds and streams at once";
    EXPECT_FALSE(sound.streamPlayed(9));
}

TEST(MovieSound, CommandsAreBoundedWhileNothingRenders) {
    auto movie = movieWithFlatSound(1, 10);
    sound::MovieSoundLimits limits;
    limits.maxPendingCommands = 100;
    sound::MovieSound sound(movie, limits);
    for (int i = 0; i < 1000; ++i) sound.streamFrame(1, Bytes(1000, 0));
    // The first 100 of the 1000 commands fill the queue and the other 900 are dropped.
    EXPECT_EQ(sound.droppedCommands(), 900u);
}

TEST(MovieSound, APlayerThreadAndAMixingThreadShareIt) {
    auto movie = movieWithFlatSound(100, 441);
    auto sound = std::make_shared<sound::MovieSound>(movie);
    const auto* def = movie->dictionary.get<SoundDefinition>(1);
    std::atomic<bool> done{false};
    std::thread mixing([&] {
        std::vector<float> out(2 * 256);
        while (!done) {
            std::fill(out.begin(), out.end(), 0.0f);
            sound->render(out.data(), 256);
        }
    });
    SoundStreamHead head;
    head.format = 3, head.rateCode = 3, head.is16Bit = true;
    for (int i = 0; i < 2000; ++i) {
        sound->startSound(def, {});
        sound->streamStart(5, head, true);
        sound->streamFrame(5, Bytes(200, 1));
        if (i % 7 == 0) sound->stopAll();
        (void)sound->streamPlayed(5);
    }
    done = true;
    // The join must come before renderOne below, so that two threads never render at once.
    mixing.join();
    // Clears what the loop left playing or queued. A leftover sound or stream would add to the
    // sample, which must be the 100 of a single sound.
    sound->stopAll();
    sound->startSound(def, {});
    EXPECT_FLOAT_EQ(renderOne(*sound), 100 / 32768.0f) << "still plays what it is told";
}

}  // namespace
}  // namespace swf::testing
