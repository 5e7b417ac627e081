// Files fed in pieces, as a download delivers them.
#include "fuzz/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    swf::fuzzing::streamQuietly({data, size});
    return 0;
}
