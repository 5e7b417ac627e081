// What a loaded MP3 file says of itself: the length of its frames as they arrive, and its ID3
// tags in every version and text encoding, read as Sound.id3 names them. Damaged tags give
// what they hold and nothing else. Then a clip of a file that is still arriving: its voice
// waits in silence for the bytes and plays them as they come.

#include <gtest/gtest.h>

#include <algorithm>

#include "sound_fixtures.h"
#include "swf/sound/mixer.h"
#include "swf/sound/mp3_file.h"

namespace swf::testing {
namespace {

using Tags = sound::Id3Tags;

std::string valueOf(const Tags& tags, const std::string& name) {
    for (const auto& [n, v] : tags)
        if (n == name) return v;
    return "(none)";
}

TEST(Mp3File, TheLengthOfItsFramesAtEachRateArrivingInPieces) {
    struct Case {
        int rate;
        double samplesPerFrame;
    };
    for (const Case c : {Case{44100, 1152}, Case{22050, 576}, Case{11025, 576}}) {
        SCOPED_TRACE(c.rate);
        const auto frames = static_cast<std::size_t>(c.rate);  // one second
        const Bytes body = encodeWith("libmp3lame", tone(440, c.rate, frames), c.rate, 1);
        Bytes whole = id3v2Tag(3, {{"TIT2", "x"}});
        whole.insert(whole.end(), body.begin(), body.end());
        const Bytes v1 = id3v1Tag("t", "a", "b", "2001", "c", 1, 2);
        whole.insert(whole.end(), v1.begin(), v1.end());

        const double frameMs = c.samplesPerFrame * 1000 / c.rate;
        const double expected = static_cast<double>(splitMp3Frames(body).size()) * frameMs;
        sound::Mp3Length atOnce;
        atOnce.scan(whole);
        EXPECT_NEAR(atOnce.durationMs(), expected, 1e-6);
        EXPECT_GE(atOnce.durationMs(), 1000);
        EXPECT_LT(atOnce.durationMs(), 1000 + 4 * frameMs);  // the encoder's padding

        sound::Mp3Length inPieces;
        for (std::size_t n = 0; n <= whole.size(); n += 333)
            inPieces.scan(std::span(whole).first(n));
        inPieces.scan(whole);
        EXPECT_EQ(inPieces.frames(), atOnce.frames());
    }
    sound::Mp3Length noise;
    Bytes bytes(20000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    noise.scan(bytes);
    EXPECT_EQ(noise.frames(), 0U);
}

TEST(Mp3File, Id3v2TagsInEveryVersionAndEncoding) {
    struct Case {
        const char* what;
        int version, encoding;
        std::vector<std::pair<std::string, std::string>> frames;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    const std::vector<Case> cases = {
        {"2.3 Latin-1",
         3,
         0,
         {{"TIT2", "Café"}, {"TPE1", "Ann"}, {"COMM", "hello"}, {"TRCK", "7"}},
         {{"TIT2", "Café"},
          {"songname", "Café"},
          {"TPE1", "Ann"},
          {"artist", "Ann"},
          {"COMM", "hello"},
          {"comment", "hello"},
          {"TRCK", "7"},
          {"track", "7"}}},
        {"2.3 UTF-16",
         3,
         1,
         {{"TALB", "Straße €"}, {"TYER", "1999"}},
         {{"TALB", "Straße €"}, {"album", "Straße €"}, {"TYER", "1999"}, {"year", "1999"}}},
        {"2.4 UTF-8", 4, 3, {{"TCON", "Jazz ✓"}}, {{"TCON", "Jazz ✓"}, {"genre", "Jazz ✓"}}},
        {"2.2 three-letter ids",
         2,
         0,
         {{"TT2", "Old"}, {"TP1", "Band"}},
         {{"TIT2", "Old"}, {"songname", "Old"}, {"TPE1", "Band"}, {"artist", "Band"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes tag = id3v2Tag(c.version, c.frames, c.encoding);
        EXPECT_EQ(sound::id3v2Size(tag), tag.size());
        EXPECT_EQ(sound::readId3v2(mp3File(440, 0.1, tag)), c.expected);
    }
}

TEST(Mp3File, Id3v1TagAtTheEnd) {
    const Bytes file =
        mp3File(440, 0.1, {}, id3v1Tag("Song", "Singer", "Record", "1987", "Nice", 4, 17));
    const Tags tags = sound::readId3v1(file);
    EXPECT_EQ(valueOf(tags, "songname"), "Song");
    EXPECT_EQ(valueOf(tags, "artist"), "Singer");
    EXPECT_EQ(valueOf(tags, "album"), "Record");
    EXPECT_EQ(valueOf(tags, "year"), "1987");
    EXPECT_EQ(valueOf(tags, "comment"), "Nice");
    EXPECT_EQ(valueOf(tags, "track"), "4");
    EXPECT_EQ(valueOf(tags, "genre"), "17");
    EXPECT_TRUE(sound::readId3v1(mp3File(440, 0.1)).empty());
}

TEST(Mp3File, DamagedTagsGiveWhatTheyHold) {
    const Bytes tag = id3v2Tag(3, {{"TIT2", "first"}, {"TPE1", "second"}, {"TALB", "third"}});
    const Tags whole = sound::readId3v2(tag);
    ASSERT_EQ(whole.size(), 6U);
    // Cut anywhere: the frames wholly inside come out, in order, and nothing else.
    for (std::size_t n = 0; n < tag.size(); ++n) {
        const Tags part = sound::readId3v2(std::span(tag).first(n));
        ASSERT_LE(part.size(), whole.size()) << n;
        EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin())) << n;
    }
    // A frame claiming more than the tag holds ends the reading there.
    Bytes lying = tag;
    lying[10 + 4] = 0x7f;  // the first frame's size
    EXPECT_TRUE(sound::readId3v2(lying).empty());
    // A header that is not yet whole says nothing of the size; one that is not a tag says 0.
    EXPECT_EQ(sound::id3v2Size(std::span(tag).first(6)), std::nullopt);
    EXPECT_EQ(sound::id3v2Size(mp3File(440, 0.1)), 0U);
}

// Mixes `frames` frames of the mixer into 16-bit interleaved samples.
Samples mixFrames(sound::Mixer& mixer, std::size_t frames) {
    std::vector<float> out(2 * frames, 0.0f);
    mixer.mix(out.data(), frames);
    Samples s;
    for (float v : out) s.push_back(static_cast<std::int16_t>(std::clamp(v, -1.0f, 1.0f) * 32767));
    return s;
}

TEST(Mp3File, AVoiceOfAFileStillArrivingWaitsForItsBytes) {
    const Bytes file = mp3File(440, 1.0, id3v2Tag(3, {{"TIT2", "tone"}}));
    auto loaded = std::make_shared<LoadedSound>();
    sound::Mixer mixer;
    ASSERT_TRUE(mixer.startSound(std::make_shared<sound::SoundClip>(loaded), 1, {}, 9));

    // Nothing has come: the voice is there, silent, and has not moved.
    Samples out = mixFrames(mixer, 4410);
    EXPECT_EQ(audibleSpan(out).end, 0U);
    EXPECT_EQ(mixer.voicePosition(9), 0U);

    // A third of the file (the tag in front of it passed over), then the rest.
    const std::size_t third = file.size() / 3;
    loaded->append(std::span(file).first(third));
    Samples first = mixFrames(mixer, 44100);
    const auto heard = audibleSpan(first);
    EXPECT_LT(heard.begin, 3000U);  // the encoder's delay
    EXPECT_GT(heard.end, 4410U);
    EXPECT_LT(heard.end, 30000U);  // a third of a second, give or take a frame
    EXPECT_NEAR(measuredHz(first, 0, 2000, heard.end - 2000), 440, 5);
    ASSERT_TRUE(mixer.voicePosition(9).has_value());
    const std::size_t waitedAt = *mixer.voicePosition(9);

    loaded->append(std::span(file).subspan(third));
    loaded->finish();
    Samples rest = mixFrames(mixer, 2 * 44100);
    EXPECT_NEAR(measuredHz(rest, 0, 2000, 20000), 440, 5);
    // It played to its end: a second in all, whatever the pieces.
    EXPECT_EQ(mixer.voicePosition(9), std::nullopt);
    EXPECT_EQ(mixer.takeFinished(), std::vector<std::uint64_t>{9});
    const auto restHeard = audibleSpan(rest);
    EXPECT_NEAR(static_cast<double>(waitedAt + restHeard.end), 44100, 2500);
}

}  // namespace
}  // namespace swf::testing
