// The video decoding path: packets of every codec, from a movie or an FLV, played and sought
// through a playback.
#include "fuzz/video_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    swf::fuzzing::decodeVideoQuietly({data, size});
    return 0;
}
