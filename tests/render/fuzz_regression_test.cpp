// Every input that once made the engine, engine_stream or bitmap fuzzer fail, replayed the way
// that fuzzer runs it.

#include <gtest/gtest.h>

#include "fuzz/bitmap_input.h"
#include "fuzz/engine_run.h"
#include "fuzz_replay.h"
#include "text_test_support.h"

namespace swf::render {
namespace {

TEST(EngineFuzzRegressions, SavedInputsPlayAndDrawWithoutCrashing) {
    testing::ensureGuiApplication();
    RecordProperty("replayed",
                   swf::testing::replayFuzzRegressions("engine", fuzzing::playAndDrawQuietly));
}

TEST(EngineFuzzRegressions, SavedStreamsPlayAsTheyArrive) {
    testing::ensureGuiApplication();
    RecordProperty("replayed", swf::testing::replayFuzzRegressions("engine_stream",
                                                                   fuzzing::playStreamedQuietly));
}

TEST(BitmapFuzzRegressions, SavedInputsDecodeOrAreRefused) {
    RecordProperty("replayed",
                   swf::testing::replayFuzzRegressions("bitmap", fuzzing::decodeBitmapQuietly));
}

}  // namespace
}  // namespace swf::render
