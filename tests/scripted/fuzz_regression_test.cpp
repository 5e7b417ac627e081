// Every input that once made the scene fuzzer fail, replayed the way that fuzzer runs it.

#include <gtest/gtest.h>

#include "fuzz/scene_run.h"
#include "fuzz_replay.h"

namespace swf::testing {
namespace {

TEST(SceneFuzzRegressions, SavedInputsPlayAndDrawWithoutCrashing) {
    RecordProperty("replayed", replayFuzzRegressions("scene", fuzzing::runAndDrawAvm1));
}

}  // namespace
}  // namespace swf::testing
