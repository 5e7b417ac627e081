// Scripts that run too long, recurse too deep, use too much memory or are damaged: the
// machine stops them as the limits say and goes on.

#include <gtest/gtest.h>

#include <chrono>

#include "as_compiler.h"
#include "avm1_assembler.h"
#include "clip_fixture.h"
#include "script_fixture.h"

namespace swf::testing {

namespace {

using namespace std::chrono_literals;

constexpr const char* kEndlessLoop = R"(
    push "n", 0
    setVariable
    loop:
    push "n", "n"
    getVariable
    increment
    setVariable
    jump loop
)";

TEST(ScriptLimits, EndlessLoopIsStoppedWithANoticeAndLaterScriptsRun) {
    script::Settings settings;
    settings.timeLimit = 200ms;
    ScriptRig rig(7, settings);
    const auto start = std::chrono::steady_clock::now();
    rig.run(kEndlessLoop);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, 5s);
    ASSERT_EQ(rig.host().notices.size(), 1u);
    EXPECT_NE(rig.host().notices[0].find("longer than 0.2 seconds"), std::string::npos)
        << rig.host().notices[0];
    // The movie goes on: the next script runs, and sees what the stopped one did.
    EXPECT_EQ(rig.run("push \"n\"\ngetVariable\npush 0\ngreater\ntrace"), "true");
    EXPECT_FALSE(rig.vm().halted());
}

TEST(ScriptLimits, EndlessRecursionThrowsACatchableError) {
    script::Settings settings;
    settings.recursionLimit = 32;
    ScriptRig rig(7, settings);
    const std::string out = rig.run(R"(
        push "depth", 0
        setVariable
        function dive() {
          push "depth", "depth"
          getVariable
          increment
          setVariable
          push 0, "dive"
          callFunction
          return
        }
        try {
          push 0, "dive"
          callFunction
          pop
        } catch e {
          push "e"
          getVariable
          push "message"
          getMember
          trace
        }
        push "depth"
        getVariable
        trace
    )");
    EXPECT_EQ(out, "32 levels of recursion were exceeded in one action list.\n32");
    EXPECT_TRUE(rig.host().notices.empty());
}

TEST(ScriptLimits, HeapLimitStopsEveryScriptOfTheMovie) {
    script::Settings settings;
    settings.heapLimit = 8u << 20;
    ScriptRig rig(7, settings);
    // Keeps every array it makes reachable from one that grows.
    rig.run(R"(
        push "keep"
        push 0
        initarray
        setVariable
        loop:
        push 1000, 1, "Array"
        newObject
        push 1, "keep"
        getVariable
        push "push"
        callMethod
        pop
        jump loop
    )");
    EXPECT_TRUE(rig.vm().halted());
    ASSERT_EQ(rig.host().notices.size(), 1u);
    EXPECT_NE(rig.host().notices[0].find("8 MiB"), std::string::npos) << rig.host().notices[0];
    EXPECT_EQ(rig.run("push \"still here\"\ntrace"), "");
}

TEST(ScriptLimits, GarbageIsCollectedSoALongRunStaysUnderTheLimit) {
    script::Settings settings;
    settings.heapLimit = 16u << 20;
    ScriptRig rig(7, settings);
    // A hundred thousand objects in cycles (each refers to itself through a closure), none kept.
    const std::string out = rig.run(R"(
        push "i", 0
        setVariable
        loop:
        push "o"
        push 0
        initobject
        setVariable
        push "o"
        getVariable
        push "self"
        push "o"
        getVariable
        setMember
        push "o"
        getVariable
        push "handler"
        function () {
          push "o"
          getVariable
          return
        }
        setMember
        push "i", "i"
        getVariable
        increment
        setVariable
        push "i"
        getVariable
        push 100000
        less2
        if loop
        push "i"
        getVariable
        trace
    )");
    EXPECT_EQ(out, "100000");
    EXPECT_FALSE(rig.vm().halted());
    EXPECT_GT(rig.vm().heap().collections(), 0u);
    rig.vm().collectGarbage();
    EXPECT_LT(rig.vm().heap().liveBytes(), 4u << 20);
}

TEST(ScriptLimits, CollectionKeepsWhatIsReachable) {
    ScriptRig rig(7);
    rig.run(R"(
        push "a"
        push "b", "c", 2
        initarray
        setVariable
        push "f"
        function () {
          push "kept"
          return
        }
        setVariable
    )");
    rig.vm().collectGarbage();
    EXPECT_EQ(rig.run("push \"a\"\ngetVariable\ntrace\npush 0, \"f\"\ncallFunction\ntrace"),
              "c,b\nkept");
}

// ---- Damaged bytecode ------------------------------------------------------------------------

struct DamagedCase {
    const char* name;
    const char* source;
    const char* expected;
};

class DamagedCode : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedCode, EndsTheBlockOrReadsUndefined) {
    ScriptRig rig(7);
    EXPECT_EQ(rig.run(GetParam().source), GetParam().expected);
    EXPECT_FALSE(rig.vm().halted());
    // The machine is fine afterwards.
    EXPECT_EQ(rig.run("push \"ok\"\ntrace"), "ok");
}

const DamagedCase kDamaged[] = {
    // An action's length reaches past the block.
    {"TruncatedAction", "push \"before\"\ntrace\nbytes 96 40 00 00 61", "before"},
    // A branch far outside the block ends it.
    {"BranchOutOfRange", "push \"a\"\ntrace\nbytes 99 02 00 00 70\npush \"b\"\ntrace", "a"},
    // A branch backwards past the start ends it too.
    {"BranchBeforeTheStart", "push \"a\"\ntrace\nbytes 99 02 00 00 80", "a"},
    // Unknown actions are skipped, short and long.
    {"UnknownActionsSkipped", "bytes 01\nbytes fe 02 00 11 22\npush \"after\"\ntrace", "after"},
    // A push of an unknown type stops reading that push.
    {"UnknownPushType", "bytes 96 04 00 07 01 00 00\ntrace\nbytes 96 02 00 0f 00\ntrace",
     "undefined\nundefined"},
    // A function whose body claims more than the block holds.
    {"FunctionBodyPastTheEnd", "push \"a\"\ntrace\nbytes 9b 05 00 00 00 00 ff 7f", "a"},
    // A constant index past the pool reads undefined.
    {"ConstantOutOfRange", "constants \"x\"\npush c:0, c:9\ntrace\ntrace", "undefined\nx"},
    // Operands missing everywhere.
    {"UnderflowEverywhere",
     "getmember\nsetmember\ncallmethod\nnewmethod\ninitobject\ninitarray\nenumerate2\n"
     "callfunction\nextends\nimplementsop\ncastop\nstringextract\ngetproperty\nsetproperty\n"
     "push \"survived\"\ntrace",
     "survived"},
    // A huge argument count with few values on the stack.
    {"ArgumentCountTooLarge",
     "push 1, 2, 1000000, \"Math\"\ngetVariable\npush \"max\"\ncallMethod\ntrace", "2"},
    // With and try sizes past the end.
    {"WithPastTheEnd", "push \"a\"\ntrace\npush 0\ninitobject\nbytes 94 02 00 ff 00", "a"},
    {"TryPastTheEnd", "push \"a\"\ntrace\nbytes 8f 08 00 00 ff 00 00 00 00 00 00", "a"},
};

INSTANTIATE_TEST_SUITE_P(Script, DamagedCode, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptLimits, DeepWithNestingEndsTheBlock) {
    // 100 nested with blocks (each over the rest), beyond what the interpreter enters.
    std::string source = "push \"start\"\ntrace\n";
    for (int i = 0; i < 100; ++i) source += "push 0\ninitobject\nwith {\n";
    source += "push \"deep\"\ntrace\n";
    for (int i = 0; i < 100; ++i) source += "}\n";
    ScriptRig rig(7);
    EXPECT_EQ(rig.run(source), "start");
}

TEST(ScriptLimits, StackOverflowEndsTheBlockQuietly) {
    ScriptRig rig(7);
    EXPECT_EQ(rig.run("loop:\npush 1, 2, 3, 4, 5, 6, 7, 8\njump loop"), "");
    EXPECT_FALSE(rig.vm().halted());
    EXPECT_EQ(rig.run("push \"ok\"\ntrace"), "ok");
}

// Mouse handlers that each run to the time limit: one mouse event gets the time one script
// would, so the handlers after the first are not run, and the movie goes on.
TEST(ScriptLimits, EndlessMouseHandlersHoldOneEventForOneScriptsTime) {
    script::Settings settings;
    settings.timeLimit = 100ms;
    ClipRig rig(clipMovie(8, {{scriptTag(compileScript(R"(
        _root.started = 0;
        for (var i = 0; i < 50; i++) {
            var c = _root.createEmptyMovieClip("c" + i, i);
            c.onMouseMove = function() { _root.started++; while (true) {} };
        }
        var l = {};
        l.onMouseMove = function() { trace("listener"); };
        Mouse.addListener(l);
        _root.onMouseDown = function() { trace(_root.started); };
    )"))}}),
                settings);
    rig.player().pointerMove(100, 100);
    EXPECT_EQ(rig.host().notices.size(), 1u);
    EXPECT_EQ(rig.traced(), "");
    // The next event is heard: the main timeline counts the handlers that started.
    rig.player().pointerDown();
    EXPECT_EQ(rig.traced(), "1");
}

}  // namespace

}  // namespace swf::testing
