// Every input that once made the flv, video or script-video fuzzer fail, replayed the way that
// fuzzer runs it.

#include <gtest/gtest.h>

#include "fuzz/script_video_input.h"
#include "fuzz/video_input.h"
#include "fuzz_replay.h"

namespace swf::video {
namespace {

TEST(VideoFuzzRegressions, SavedFlvFilesReadAndPlay) {
    RecordProperty("replayed", swf::testing::replayFuzzRegressions("flv", fuzzing::readFlvQuietly));
}

TEST(VideoFuzzRegressions, SavedStreamsDecodeOrAreRefused) {
    RecordProperty("replayed",
                   swf::testing::replayFuzzRegressions("video", fuzzing::decodeVideoQuietly));
}

TEST(VideoFuzzRegressions, SavedScriptCallsRunWhileTheStreamPlays) {
    RecordProperty("replayed", swf::testing::replayFuzzRegressions(
                                   "script_video", fuzzing::playScriptVideoQuietly));
}

}  // namespace
}  // namespace swf::video
