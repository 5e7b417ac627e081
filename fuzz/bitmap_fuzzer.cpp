// The bitmap decoders: JPEG with shared tables and stray markers, embedded PNG and GIF, alpha
// planes, and every lossless pixel format.
#include "fuzz/bitmap_input.h"
#include "fuzz/qt_fuzzing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    swf::fuzzing::silenceQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    swf::fuzzing::decodeBitmapQuietly({data, size});
    return 0;
}
