// The engine on a movie that arrives in pieces, as from the web: the player and renderer work
// on a movie that grows under them.
#include "fuzz/engine_run.h"
#include "fuzz/qt_fuzzing.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    swf::fuzzing::startGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    swf::fuzzing::playStreamedQuietly({data, size});
    return 0;
}
