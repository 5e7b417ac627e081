// The AVM1 fuzzer's seeds and every input that once broke it, run as the fuzzer runs them.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "fuzz/avm1_input.h"
#include "fuzz/seeds/avm1_seeds.h"
#include "fuzz_replay.h"

namespace swf::testing {

namespace {

// A seed that no longer reaches the machine (a block the reader splits wrongly, a script that
// fails early) would leave the fuzzer mutating dead input: each must trace what it traces.
TEST(Avm1FuzzInputs, SeedsRunTheirScripts) {
    const std::map<std::string, std::vector<std::string>> expected = {
        {"closures", {"6"}},
        {"classes", {"7", "e", "f"}},
        {"arrays-v6", {"1,2,3,b"}},
        {"clips", {"init", "event", "in", "tick"}},
        {"swf4", {"ell"}},
        {"function", {"0", "body"}},
        {"effects", {"effects 3", "changed"}},
        {"html-text", {"html pic 14", "html changed"}},
        {"stage-menu", {"stage noScale"}},
    };
    const auto seeds = fuzzing::avm1SeedInputs();
    ASSERT_EQ(seeds.size(), expected.size());
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        const std::vector<std::string> lines = fuzzing::runAvm1(bytes);
        ASSERT_TRUE(expected.contains(name));
        for (const std::string& line : expected.at(name))
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
}

TEST(Avm1FuzzInputs, SavedInputsPlayWithoutCrashing) {
    RecordProperty("replayed", replayFuzzRegressions("avm1", [](std::span<const std::uint8_t> in) {
                       (void)fuzzing::runAvm1(in);
                   }));
}

}  // namespace

}  // namespace swf::testing
