#pragma once

// Frame scripts: the DoAction bytes a timeline carries in its frames. The player hands each
// script to its ScriptRunner when the frame it belongs to is reached. SimpleFrameScripts, the
// runner of a player without a script engine, understands only the actions that start, stop
// and move a playhead, and acts on the timeline through TimelineControl.

#include <cstdint>
#include <span>
#include <string_view>

#include "swf/player/script_runner.h"

namespace swf {

// What a frame script may do to the timeline it belongs to. Frames count from 1.
class TimelineControl {
  public:
    virtual ~TimelineControl() = default;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual int currentFrame() const = 0;
    // Out-of-range frames are clamped to the frames at hand.
    virtual void gotoFrame(int frame) = 0;
    // False when the timeline has no such label (labels match without regard to ASCII case).
    virtual bool gotoLabel(std::string_view label) = 0;
};

// Action codes the simple runner acts on.
enum class ActionCode : std::uint8_t {
    End = 0x00,
    NextFrame = 0x04,
    PrevFrame = 0x05,
    Play = 0x06,
    Stop = 0x07,
    GotoFrame = 0x81,
    WaitForFrame = 0x8a,
    GotoLabel = 0x8c,
    WaitForFrame2 = 0x8d,
    Jump = 0x99,
    If = 0x9d,
};

// Runs the playhead actions of a script in order and skips every other action. It stops at the
// first action that branches (Jump, If, the WaitForFrame pair), since what follows a branch is
// not known to run; an interpreter does better.
class SimpleFrameScripts : public ScriptRunner {
  public:
    void runFrameScript(MovieClip& clip, std::span<const std::uint8_t> actions) override;
    void run(std::span<const std::uint8_t> actions, TimelineControl& timeline);
};

}  // namespace swf
