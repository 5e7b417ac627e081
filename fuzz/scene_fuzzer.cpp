// Scripts and drawing together: the AVM1 fuzzer's movies, played and drawn after every tick.
#include "fuzz/qt_fuzzing.h"
#include "fuzz/scene_run.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    swf::fuzzing::startGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    swf::fuzzing::runAndDrawAvm1({data, size});
    return 0;
}
