// The Sound object of the movie's scripts: attachSound by linkage name, start from an offset a
// number of times, onSoundComplete, stop (a clip tree's sounds, one name's, pausing), and the
// volume, pan and transform of clip trees, which shape every sound under them. The movies are
// played by a real player with the script engine and rendered frame by frame; the sounds are
// 16-bit PCM at 44.1 kHz of one steady level, so each channel's level shows the gain.

#include <gtest/gtest.h>

#include <cmath>

#include "clip_fixture.h"
#include "sound_fixtures.h"
#include "swf/sound/frame_audio.h"

namespace swf::testing {
namespace {

constexpr std::size_t kTick = 2205;  // output frames in a frame at 20 fps
constexpr int kLevel = 8192;

// A mono sound of `frames` frames at one level.
Tag levelSound(std::uint16_t id, std::uint32_t frames, int level) {
    Bytes data;
    for (std::uint32_t i = 0; i < frames; ++i) {
        data.push_back(static_cast<std::uint8_t>(level & 0xff));
        data.push_back(static_cast<std::uint8_t>((level >> 8) & 0xff));
    }
    return {kDefineSound, defineSound(id, 3, 3, true, false, frames, data)};
}

// A movie whose library has "level" (sound 1, 0.1 s at kLevel) and "long" (sound 2, 1 s at
// kLevel / 2), and a clip "outer" holding a clip "inner". Its frames run these scripts; the
// first frame also sets up Sound objects: movieSound (the whole movie), outerSound, innerSound
// (the clips), each with "level" attached, and longSound (the movie) with "long".
Bytes soundMovie(const std::vector<std::string>& scripts, std::vector<Tag> outerFrame = {}) {
    const std::string setup = R"(
        push "movieSound", 0, "Sound"
        newObject
        setVariable
        push "outerSound", "outer"
        getVariable
        push 1, "Sound"
        newObject
        setVariable
        push "innerSound", "outer"
        getVariable
        push "inner"
        getMember
        push 1, "Sound"
        newObject
        setVariable
        push "longSound", 0, "Sound"
        newObject
        setVariable
        push "long", 1, "longSound"
        getVariable
        push "attachSound"
        callMethod
        pop
    )";
    std::string attach;
    for (const char* name : {"movieSound", "outerSound", "innerSound"})
        attach += std::string("push \"level\", 1, \"") + name +
                  "\"\ngetVariable\npush \"attachSound\"\ncallMethod\npop\n";
    std::vector<std::vector<Tag>> frames;
    frames.push_back({levelSound(1, 2 * kTick, kLevel), exportTag(1, "level"),
                      levelSound(2, 20 * kTick, kLevel / 2), exportTag(2, "long"),
                      spriteTag(20, {{}}),
                      spriteTag(21, {[&] {
                                    std::vector<Tag> f = {namedPlace(1, 20, "inner")};
                                    f.insert(f.end(), outerFrame.begin(), outerFrame.end());
                                    return f;
                                }()}),
                      namedPlace(1, 21, "outer"),
                      scriptTag(setup + attach + (scripts.empty() ? "" : scripts[0]))});
    for (std::size_t i = 1; i < scripts.size(); ++i) frames.push_back({scriptTag(scripts[i])});
    frames.push_back({scriptTag("stop")});
    return clipMovie(8, frames);
}

// name.method(args...): args are assembler push operands, in order.
std::string call(const std::string& name, const std::string& method,
                 const std::vector<std::string>& args = {}) {
    std::string s;
    for (auto it = args.rbegin(); it != args.rend(); ++it) s += "push " + *it + "\n";
    s += "push " + std::to_string(args.size()) + ", \"" + name + "\"\ngetVariable\npush \"" +
         method + "\"\ncallMethod\n";
    return s;
}
std::string callAndPop(const std::string& name, const std::string& method,
                       const std::vector<std::string>& args = {}) {
    return call(name, method, args) + "pop\n";
}
std::string traceCall(const std::string& name, const std::string& method) {
    return call(name, method) + "trace\n";
}
std::string traceMember(const std::string& name, const std::string& member) {
    return "push \"" + name + "\"\ngetVariable\npush \"" + member + "\"\ngetMember\ntrace\n";
}
// name.onSoundComplete = function () { trace(text) }
std::string onComplete(const std::string& name, const std::string& text) {
    return "push \"" + name + "\"\ngetVariable\npush \"onSoundComplete\"\nfunction () {\npush \"" +
           text + "\"\ntrace\n}\nsetMember\n";
}

class Rig {
  public:
    explicit Rig(const Bytes& swf)
        : movie_(std::make_shared<const Movie>(parseMovie(swf))),
          player_(movie_, PlayerLimits{},
                  std::make_unique<script::ScriptEngine>(movie_, script::Settings{}, host_)),
          audio_(player_) {}
    // Renders the frame shown, then plays on: n times.
    void play(int n) {
        for (int i = 0; i < n; ++i) {
            audio_.renderFrame(out);
            host_.clockMs += 50;
            player_.advance();
        }
    }
    // A channel's level in the middle of the i-th rendered frame (from 0).
    int level(std::size_t frame, int channel) const {
        return out[2 * (frame * kTick + kTick / 2) + static_cast<std::size_t>(channel)];
    }
    const std::vector<std::string>& traced() const { return host_.lines; }

    Samples out;

  private:
    TraceHost host_;
    std::shared_ptr<const Movie> movie_;
    Player player_;
    sound::FrameAudio audio_;
};

TEST(SoundObject, StartPlaysTheAttachedSoundFromItsOffsetItsLoopsThenCallsOnSoundComplete) {
    // Started in the first frame, before anything listens: heard from the first sample.
    Rig rig(soundMovie(
        {onComplete("movieSound", "complete") + callAndPop("movieSound", "start", {"0.05", "3"}) +
             traceMember("movieSound", "duration") + traceMember("longSound", "duration"),
         "", "", "", "", ""}));
    rig.play(7);
    // Three times the second half of the sound: three frames' worth.
    const Audible heard = audibleSpan(rig.out, kLevel / 2);
    EXPECT_EQ(heard.begin, 0u);
    EXPECT_EQ(heard.end, 3 * kTick);
    EXPECT_NEAR(rig.level(1, 0), kLevel, 1);
    EXPECT_EQ(rig.traced(), (std::vector<std::string>{"100", "1000", "complete"}));
}

struct TransformCase {
    const char* name;
    std::string script;  // before innerSound.start()
    int left, right;
};

class SoundTransforms : public ::testing::TestWithParam<TransformCase> {};

TEST_P(SoundTransforms, ShapeEverySoundOfTheirClipTree) {
    const TransformCase& c = GetParam();
    Rig rig(soundMovie({c.script + callAndPop("innerSound", "start"), ""}));
    rig.play(2);
    EXPECT_NEAR(rig.level(0, 0), c.left, 2);
    EXPECT_NEAR(rig.level(0, 1), c.right, 2);
}

std::vector<TransformCase> transformCases() {
    const std::string ll0rl50 = "push \"ll\", 0, \"lr\", 0, \"rr\", 0, \"rl\", 50, 4\ninitObject\n";
    return {
        {"Untouched", "", kLevel, kLevel},
        {"ParentVolume", callAndPop("outerSound", "setVolume", {"50"}), kLevel / 2, kLevel / 2},
        {"ParentAndMovieVolumes",
         callAndPop("outerSound", "setVolume", {"50"}) +
             callAndPop("movieSound", "setVolume", {"50"}),
         kLevel / 4, kLevel / 4},
        {"PanLeft", callAndPop("innerSound", "setPan", {"-100"}), kLevel, 0},
        {"HalfRight", callAndPop("innerSound", "setPan", {"50"}), kLevel / 2, kLevel},
        {"PansOfTheTreeMultiply",
         callAndPop("outerSound", "setPan", {"100"}) + callAndPop("innerSound", "setPan", {"-100"}),
         0, 0},
        {"TransformCrossesChannels",
         ll0rl50 + "push 1, \"innerSound\"\ngetVariable\npush \"setTransform\"\ncallMethod\npop\n",
         0, kLevel / 2},
        // Volume and transform are the clip's: another Sound object of the same clip sets them.
        {"SharedByTheClipsSoundObjects",
         "push \"again\", \"outer\"\ngetVariable\npush \"inner\"\ngetMember\npush 1, "
         "\"Sound\"\nnewObject\nsetVariable\n" +
             callAndPop("again", "setVolume", {"25"}),
         kLevel / 4, kLevel / 4},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundTransforms, ::testing::ValuesIn(transformCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoundObject, TimelineSoundsOfAClipFollowItsVolume) {
    swf::testing::SoundInfo once;
    // The outer clip's own frame starts "level"; the root's script, later in the same frame,
    // sets the clip's volume, and the sound plays at it from its first sample.
    Rig rig(soundMovie({callAndPop("outerSound", "setVolume", {"50"})},
                       {Tag{kStartSound, startSound(1, once)}}));
    rig.play(2);
    EXPECT_NEAR(rig.level(0, 0), kLevel / 2, 2);
    EXPECT_NEAR(rig.level(1, 1), kLevel / 2, 2);
}

TEST(SoundObject, ReadsBackWhatWasSet) {
    Rig rig(soundMovie({callAndPop("outerSound", "setVolume", {"30"}) +
                        callAndPop("outerSound", "setPan", {"-40"}) +
                        traceCall("outerSound", "getVolume") + traceCall("outerSound", "getPan") +
                        call("outerSound", "getTransform") + "push \"rr\"\ngetMember\ntrace\n" +
                        traceCall("innerSound", "getVolume") + traceCall("movieSound", "getPan")}));
    EXPECT_EQ(rig.traced(), (std::vector<std::string>{"30", "-40", "60", "100", "0"}));
}

TEST(SoundObject, StopEndsATreesSoundsOrOneNamesWithoutOnSoundComplete) {
    // inner plays "level" on the left (a second loop keeps it going), the movie "long" on both.
    const std::string start =
        callAndPop("innerSound", "setPan", {"-100"}) + call("innerSound", "start", {"0", "10"}) +
        "pop\n" + onComplete("innerSound", "inner complete") + callAndPop("longSound", "start");
    Rig rig(soundMovie({start, "", callAndPop("outerSound", "stop"), "",
                        callAndPop("movieSound", "stop", {"\"long\""}), ""}));
    rig.play(6);
    EXPECT_NEAR(rig.level(1, 0), kLevel + kLevel / 2, 2);
    EXPECT_NEAR(rig.level(1, 1), kLevel / 2, 2);
    // outerSound.stop() in frame 3 stops inner's sound, not the movie's.
    EXPECT_NEAR(rig.level(2, 0), kLevel / 2, 2);
    EXPECT_NEAR(rig.level(3, 1), kLevel / 2, 2);
    // stop("long") in frame 5.
    EXPECT_EQ(rig.level(4, 0), 0);
    EXPECT_EQ(rig.level(4, 1), 0);
    EXPECT_TRUE(rig.traced().empty());
}

TEST(SoundObject, APauseKeepsThePositionAndStartFromItPlaysTheRest) {
    // Frame 5: p = longSound.position; stop; frame 7: start(p / 1000).
    const std::string pause = R"(
        push "p", "longSound"
        getVariable
        push "position"
        getMember
        setVariable
        push "p"
        getVariable
        trace
    )" + callAndPop("longSound", "stop");
    const std::string resume = R"(
        push 1, "p"
        getVariable
        push 1000
        divide
        push 2, "longSound"
        getVariable
        push "start"
        callMethod
        pop
    )";
    std::vector<std::string> frames(30, "");
    frames[0] = callAndPop("longSound", "start");
    frames[4] = pause;
    frames[6] = resume;
    Rig rig(soundMovie(frames));
    rig.play(30);
    EXPECT_EQ(rig.traced(), (std::vector<std::string>{"200"}));
    std::size_t heard = 0;
    for (std::size_t f = 0; f < rig.out.size() / 2; ++f) heard += rig.out[2 * f] > kLevel / 4;
    // The whole second exactly once: four frames, a gap of two, then the rest.
    EXPECT_EQ(heard, 20 * kTick);
    EXPECT_EQ(rig.level(4, 0), 0);
    EXPECT_EQ(rig.level(5, 0), 0);
    EXPECT_NEAR(rig.level(6, 0), kLevel / 2, 2);
}

TEST(SoundObject, StopAllSoundsEndsEverySound) {
    Rig rig(soundMovie({callAndPop("longSound", "start"), "", "stopSounds\n", ""}));
    rig.play(4);
    EXPECT_NEAR(rig.level(1, 0), kLevel / 2, 2);
    EXPECT_EQ(rig.level(2, 0), 0);
    EXPECT_EQ(rig.level(3, 1), 0);
}

}  // namespace
}  // namespace swf::testing
