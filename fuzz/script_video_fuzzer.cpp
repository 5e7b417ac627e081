// The script classes of video (NetConnection, NetStream, Video) called in any order while an
// FLV arrives and plays.
#include "fuzz/script_video_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    swf::fuzzing::playScriptVideoQuietly({data, size});
    return 0;
}
