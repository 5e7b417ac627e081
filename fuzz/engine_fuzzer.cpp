// The whole engine on one input: the format library, the player's timelines and seeks, and
// the renderer with its bitmaps, text, masks, filters and blend modes.
#include "fuzz/engine_run.h"
#include "fuzz/qt_fuzzing.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    swf::fuzzing::startGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    swf::fuzzing::playAndDrawQuietly({data, size});
    return 0;
}
