// The script machine on random and mutated action blocks in frames, clip events and an init
// action (fuzz/avm1_input.h says how the input becomes a movie).
#include "fuzz/avm1_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)swf::fuzzing::runAvm1({data, size});
    return 0;
}
