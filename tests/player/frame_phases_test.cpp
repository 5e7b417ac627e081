// The phases of a step, as a script engine and the media see them: what is called, on which
// instance, in which order; and the starting state, which a first frame's script overrides.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "player_fixture.h"

namespace swf::testing {
namespace {

constexpr std::uint16_t kSquare = 1, kClip = 10;

std::string nameOf(const DisplayObject& o) {
    return o.parent() ? o.name : "root";
}

std::string hex(std::uint8_t b) {
    char text[4];
    std::snprintf(text, sizeof text, "%02x", b);
    return text;
}

// Logs every call; frame scripts also run as the simple runner runs them. A script's first
// byte is a marker the simple runner skips.
class LoggingRunner : public SimpleFrameScripts {
  public:
    std::vector<std::string>* log;
    std::function<void(MovieClip&, std::uint8_t)> onScript;
    explicit LoggingRunner(std::vector<std::string>* l) : log(l) {}

    void runInitAction(MovieClip& timeline, const DoInitAction& action) override {
        log->push_back("init " + std::to_string(action.spriteId) + " in " +
                       nameOf(timeline.instance()));
    }
    void clipLoaded(DisplayObject& clip) override { log->push_back("load " + nameOf(clip)); }
    void enterFrame(DisplayObject& clip) override { log->push_back("enter " + nameOf(clip)); }
    void runFrameScript(MovieClip& clip, std::span<const std::uint8_t> actions) override {
        const std::uint8_t marker = actions.empty() ? 0 : actions[0];
        log->push_back("script " + nameOf(clip.instance()) + " " + hex(marker));
        SimpleFrameScripts::runFrameScript(clip, actions);
        if (onScript) onScript(clip, marker);
    }
    void instanceCreated(DisplayObject& o) override { log->push_back("new " + nameOf(o)); }
    void instanceRemoved(DisplayObject& o) override { log->push_back("gone " + nameOf(o)); }
};

Tag placeNamed(std::uint16_t depth, const std::string& name, bool withHandlers) {
    Place p;
    p.depth = depth;
    p.characterId = kClip;
    p.name = name;
    if (withHandlers) p.clipActions = {{kClipEnterFrame | kClipLoad, 0, {0x07}}};
    return placeTag(p);
}

// Root frame 1: the clip's init action, clip "a" (with clip event handlers), script 0a.
// Root frame 2: clip "b", script 0d. The clip's frames carry scripts 0b and 0e.
Bytes phasedMovie() {
    MovieBuilder m;
    addFrame(m, {rectShapeTag(kSquare, 200, 200),
                 spriteTag(kClip, {{actionTag({0x0b})}, {actionTag({0x0e})}}),
                 Tag{kDoInitAction, {kClip, 0, 0x0c, 0x00}}, placeNamed(1, "a", true),
                 actionTag({0x0a})});
    addFrame(m, {placeNamed(2, "b", false), actionTag({0x0d})});
    return m.build();
}

struct Logged {
    std::vector<std::string> log;
    LoggingRunner* runner = nullptr;
    std::unique_ptr<Player> player;

    explicit Logged(const Bytes& bytes, StartState start = StartState::Playing) {
        auto r = std::make_unique<LoggingRunner>(&log);
        runner = r.get();
        player = std::make_unique<Player>(std::make_shared<const Movie>(parseMovie(bytes)),
                                          PlayerLimits{}, std::move(r), start);
    }
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

using Log = std::vector<std::string>;

TEST(FramePhases, RunInTheDocumentedOrder) {
    Logged p(phasedMovie());
    EXPECT_EQ(p.take(), (Log{"new root", "new a", "init 10 in root", "load root", "load a",
                             "script root 0a", "script a 0b"}));
    p.player->advance();
    // b is new in this tick: it loads and runs its first frame, but gets no enterFrame and
    // does not step; a steps to its frame 2.
    EXPECT_EQ(p.take(),
              (Log{"new b", "load b", "enter a", "script root 0d", "script a 0e", "script b 0b"}));
    p.player->advance();
    // Back to frame 1: b leaves; the init action does not run again.
    EXPECT_EQ(p.take(), (Log{"gone b", "enter a", "script root 0a", "script a 0b"}));
}

TEST(FramePhases, FramesThatScriptsGoToRunTheirScriptsAfterTheFrameScripts) {
    Logged p(phasedMovie());
    p.take();
    p.runner->onScript = [&](MovieClip& clip, std::uint8_t marker) {
        if (marker != 0x0d) return;
        // The root's script sends a back to its first frame and attaches a clip.
        clip.childByName("a", true)->clip()->gotoFrame(1);
        clip.attach(kClip, "c", kScriptDepthOffset);
    };
    p.player->advance();
    EXPECT_EQ(p.take(), (Log{"new b", "load b", "enter a", "script root 0d", "new c", "load c",
                             "script a 0e", "script b 0b", "script a 0b", "script c 0b"}));
}

TEST(FramePhases, AStepStopsWhenItsWorkIsSpent) {
    // Every instance of the clip places two more: far more than one step may make.
    MovieBuilder m;
    addFrame(m, {rectShapeTag(kSquare, 200, 200),
                 spriteTag(kClip, {{placeTag(1, kClip), placeTag(2, kClip), placeTag(3, kSquare)}}),
                 placeTag(1, kClip)});
    PlayerLimits limits;
    limits.maxNesting = 30;
    limits.maxInstances = 1'000'000;
    limits.maxStepWork = 5'000;
    Player player(std::make_shared<const Movie>(parseMovie(m.build())), limits);
    // Refused only along the path being built when the work ran out, not once per instance.
    EXPECT_LE(player.warnings().instancesOverBudget, 3u * 30);
    EXPECT_GT(player.warnings().instancesOverBudget, 0u);
    std::function<std::size_t(const DisplayList&)> count = [&](const DisplayList& list) {
        std::size_t n = list.size();
        for (const DisplayObject& o : list)
            if (o.children()) n += count(*o.children());
        return n;
    };
    // Each instance costs one, and each clip's first frame one more for each depth it looks at
    // (three): a clip and its square cost five, so about two in five units make an instance.
    EXPECT_LE(count(player.displayList()), 5'000u);
    EXPECT_GT(count(player.displayList()), 1'800u);
}

// Records what the media would hear.
class MediaLog : public MediaObserver {
  public:
    Log log;
    void frameEntered(const DisplayObject& clip, int frame, FrameEntry how,
                      std::span<const ControlTag> tags) override {
        int sounds = 0;
        for (const ControlTag& tag : tags) sounds += std::holds_alternative<StartSound>(tag);
        log.push_back(nameOf(clip) + " " + std::to_string(frame) +
                      (how == FrameEntry::Played ? " played" : " jumped") +
                      (sounds ? " sound" : ""));
    }
    void playingChanged(const DisplayObject& clip, bool playing) override {
        log.push_back(nameOf(clip) + (playing ? " plays" : " stops"));
    }
    void instanceRemoved(const DisplayObject& instance) override {
        log.push_back(nameOf(instance) + " gone");
    }
};

TEST(FramePhases, MediaHearsFramesEnteredPlayingChangesAndRemovals) {
    MovieBuilder m;
    addFrame(m, {rectShapeTag(kSquare, 200, 200), spriteTag(kClip, {{}, {}})});
    addFrame(m, {Tag{kStartSound, startSound(5, {})}, placeNamed(1, "a", false)});
    addFrame(m, {removeTag(1)});
    auto player = playerFor(m.build());
    MediaLog media;
    player->addMediaObserver(&media);
    player->advance();
    player->advance();
    player->gotoFrame(2);
    player->stop();
    player->play();
    player->removeMediaObserver(&media);
    player->advance();
    EXPECT_EQ(media.log, (Log{"root 2 played sound", "a 1 played", "root 3 played", "a gone",
                              "root 2 jumped sound", "a 1 played", "root stops", "root plays"}));
}

TEST(StartState, TheFirstFramesScriptHasTheLastWord) {
    struct Case {
        const char* name;
        StartState start;
        Bytes firstFrameScript;
        bool playing;
    };
    const std::vector<Case> cases = {
        {"PlayingStopsOnAStop", StartState::Playing, {0x07}, false},
        {"StoppedPlaysOnAPlay", StartState::Stopped, {0x06}, true},
        {"PlayingWithoutAScript", StartState::Playing, {}, true},
        {"StoppedWithoutAScript", StartState::Stopped, {}, false},
    };
    for (const Case& c : cases) {
        MovieBuilder m;
        std::vector<Tag> first = {rectShapeTag(kSquare, 200, 200), placeTag(1, kSquare)};
        if (!c.firstFrameScript.empty()) first.push_back(actionTag(c.firstFrameScript));
        addFrame(m, first);
        addFrame(m, {moveTag(1, 10, 0)});
        Player player(std::make_shared<const Movie>(parseMovie(m.build())), {}, nullptr, c.start);
        EXPECT_EQ(player.isPlaying(), c.playing) << c.name;
        player.advance();
        EXPECT_EQ(player.currentFrame(), c.playing ? 2 : 1) << c.name;
    }
}

}  // namespace
}  // namespace swf::testing
