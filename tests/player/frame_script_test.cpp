// The simple frame-script runner on its own: which actions it acts on and where it stops.

#include <gtest/gtest.h>

#include "swf/player/frame_script.h"

#include <string>
#include <vector>

namespace swf {
namespace {

// Records what a script asks of its timeline.
class RecordingTimeline : public TimelineControl {
  public:
    std::vector<std::string> calls;
    // Starting at 5 leaves room to step both ways: next frame asks for 6, and previous frame from
    // there asks for 5.
    int frame = 5;
    void play() override { calls.push_back("play"); }
    void stop() override { calls.push_back("stop"); }
    int currentFrame() const override { return frame; }
    // Moves the frame as well as logging, because relative steps read currentFrame(); if it stayed
    // at 5, the previous-frame step would log "goto 4".
    void gotoFrame(int f) override {
        calls.push_back("goto " + std::to_string(f));
        frame = f;
    }
    // Accepts any label and leaves the frame alone.
    bool gotoLabel(std::string_view label) override {
        calls.push_back("label " + std::string(label));
        return true;
    }
};

struct Case {
    const char* name;
    std::vector<std::uint8_t> actions;
    std::vector<std::string> calls;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class SimpleScripts : public ::testing::TestWithParam<Case> {};

// Compares the whole log, so an extra, missing or reordered call fails too.
TEST_P(SimpleScripts, ActOnThePlayheadActionsOnly) {
    RecordingTimeline timeline;
    SimpleFrameScripts().run(GetParam().actions, timeline);
    EXPECT_EQ(timeline.calls, GetParam().calls);
}

// Codes from 0x80 up carry a two-byte length, low byte first, then that many data bytes: 81 02 00
// 09 00 holds frame 9 from zero, hence "goto 10". Case names become test names, so they must be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Actions, SimpleScripts,
    ::testing::Values(
        Case{"Empty", {}, {}}, Case{"PlayStop", {0x06, 0x07, 0x00}, {"play", "stop"}},
        Case{"GotoCountsFromZero", {0x81, 0x02, 0x00, 0x09, 0x00}, {"goto 10"}},
        Case{"NextAndPrevious", {0x04, 0x05}, {"goto 6", "stop", "goto 5", "stop"}},
        Case{"LabelUpToItsTerminator", {0x8c, 0x04, 0x00, 'a', 'b', 0x00, 'c'}, {"label ab"}},
        // Push "x", 1 (0x96) and SetVariable (0x1d) are skipped; the stop after them still counts.
        Case{"OtherActionsAreSkipped",
             {0x96, 0x04, 0x00, 0x00, 'x', 0x00, 0x01, 0x1d, 0x07},
             {"stop"}},
        Case{"EndStops", {0x06, 0x00, 0x07}, {"play"}},
        Case{"IfStops", {0x9d, 0x02, 0x00, 0x01, 0x00, 0x07}, {}},
        Case{"WaitForFrameStops", {0x8a, 0x03, 0x00, 0x01, 0x00, 0x01, 0x07}, {}},
        Case{"LengthPastTheEnd", {0x07, 0x81, 0xff, 0xff, 0x01}, {"stop"}},
        Case{"LengthCutShort", {0x07, 0x81}, {"stop"}},
        Case{"GotoWithShortData", {0x81, 0x01, 0x00, 0x03, 0x06}, {"play"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace swf
