// The FLV reader fed in pieces, onMetaData, and the video of the file played.
#include "fuzz/video_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    swf::fuzzing::readFlvQuietly({data, size});
    return 0;
}
