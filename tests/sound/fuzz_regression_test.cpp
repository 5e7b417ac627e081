// Every input that once made the sound fuzzer fail, replayed the way that fuzzer runs it.

#include <gtest/gtest.h>

#include "fuzz/sound_run.h"
#include "fuzz_replay.h"

namespace swf::testing {
namespace {

TEST(SoundFuzzRegressions, SavedInputsDecodeWhatTheyCanAndEnd) {
    RecordProperty("replayed", replayFuzzRegressions("sound", fuzzing::runSoundInput));
}

}  // namespace
}  // namespace swf::testing
